#pragma once

#include "errors/ErrorRecord.h"
#include "text/CorrectedText.h"

#include <memory>
#include <QByteArrayView>
#include <QString>
#include <vector>

class ListReader;
class ProgramFolder;

// resources/language.dat
QString PronunciationListPath(const ProgramFolder &folder);

// How long the corrected text may grow: four times the text, at least 16 Mi characters. A
// list that would make it longer fails at that record; the map grows with the text, so this
// bounds memory too.
qsizetype MaxCorrectedLength(qsizetype textLength);

// The records of a pronunciation list as read for one speak: each search form and replacement
// lower-cased, in file order, so that a long text can be corrected a piece at a time where it
// is spoken.
class PronunciationList
{
public:
    // Reads the records up to the first failure, which goes into `error` (left alone
    // otherwise).
    static std::shared_ptr<const PronunciationList>
    read(QByteArrayView list, const QString &listName, ErrorRecord &error);
    static std::shared_ptr<const PronunciationList> fromFile(const QString &listPath,
                                                             ErrorRecord &error);

    // No record: texts stay as they are, upper case included.
    bool isEmpty() const { return m_records.empty(); }
    // Once there is a record the whole text is lower-cased; each record replaces every
    // occurrence of its search form by its replacement, then "%crlf" becomes CR LF; each
    // record works on the output of the ones before. A text that would grow past `maxLength`
    // (negative: MaxCorrectedLength of the text) keeps the records before the one that would
    // do it, and `error` says so.
    CorrectedText correct(const QString &text, ErrorRecord &error, qsizetype maxLength = -1) const;

private:
    struct Record {
        QString search;
        QString replacement;
        int line;
    };
    static std::shared_ptr<const PronunciationList>
    readAll(ListReader &reader, const QString &listName, ErrorRecord &error);

    QString m_name;
    std::vector<Record> m_records;
};
