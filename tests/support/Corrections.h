#pragma once

#include "text/Pronunciation.h"

#include <QByteArrayView>
#include <QString>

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
