#pragma once

#include "text/Pronunciation.h"

#include <QByteArrayView>
#include <QString>
#include <QTest>

// A pronunciation list read and applied in one go, as the tests compare whole texts: `text`
// rewritten by the records of `list` (the bytes of a file called `listName`). A read failure
// ends the correction there: the result holds what was corrected so far and `error` the
// failure (it is left alone otherwise). A negative `maxLength` stands for MaxCorrectedLength
// of the text.
inline CorrectedText CorrectPronunciationList(const QString &text, QByteArrayView list,
                                              const QString &listName, ErrorRecord &error,
                                              qsizetype maxLength = -1)
{
    return PronunciationList::read(list, listName, error)->correct(text, error, maxLength);
}

// The same with the list file at `listPath`.
inline CorrectedText CorrectPronunciation(const QString &text, const QString &listPath,
                                          ErrorRecord &error)
{
    return PronunciationList::fromFile(listPath, error)->correct(text, error);
}

// `text` rewritten by `list` (a language.dat), warning of a list failure.
inline CorrectedText Corrected(const QByteArray &list, const QString &text)
{
    ErrorRecord error;
    CorrectedText result =
        CorrectPronunciationList(text, list, QStringLiteral("language.dat"), error);
    if (error.Number != 0)
        qWarning("unexpected list error: %s", qPrintable(error.Description));
    return result;
}

Q_DECLARE_METATYPE(CorrectedText::Range)

// A range as a failed comparison shows it.
namespace QTest
{
template <> inline char *toString(const CorrectedText::Range &r)
{
    return qstrdup(
        QByteArray("{" + QByteArray::number(r.start) + ", " + QByteArray::number(r.length) + "}"));
}
} // namespace QTest
