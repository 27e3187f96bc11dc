#pragma once

#include "errors/ErrorRecord.h"
#include "text/CorrectedText.h"
#include "text/PronunciationRule.h"

#include <memory>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class ProgramFolder;
class RulePattern;

// resources/language.dat
QString PronunciationListPath(const ProgramFolder &folder);

// How long the corrected text may grow: four times the text, at least 16 Mi characters. A
// list that would make it longer fails at that rule; the map grows with the text, so this
// bounds memory too.
qsizetype MaxCorrectedLength(qsizetype textLength);

// What the correction of one speak keeps from one piece of its text to the next: the
// language of the voice, and the rules stopped for taking too long, so that each is stopped
// and reported once.
struct CorrectionRun {
    QString language;
    std::vector<bool> stopped;
};

// The rules of a pronunciation list made ready to apply, in their order, so that a long text
// can be corrected a piece at a time where it is spoken. Rules that cannot be applied (an
// invalid pattern) are kept, for their rows, and skipped.
class PronunciationList
{
public:
    // The records of language.dat alone, up to the first failure, which goes into `error`
    // (left alone otherwise).
    static std::shared_ptr<const PronunciationList>
    read(QByteArrayView list, const QString &listName, ErrorRecord &error);
    static std::shared_ptr<const PronunciationList> fromFile(const QString &listPath,
                                                             ErrorRecord &error);
    // The whole list of a folder: language.dat and the rules beside it.
    static std::shared_ptr<const PronunciationList> fromFolder(const QString &folder,
                                                               ErrorRecord &error);
    // The first rule that cannot be applied is reported in `error` by its row (when given).
    static std::shared_ptr<const PronunciationList> fromRules(PronunciationRules rules,
                                                              ErrorRecord *error = nullptr);

    ~PronunciationList();

    // The list as bytes that fromBytes() makes the same list of again: how a process that
    // speaks part of a text gets the list of the one that hands it out.
    QByteArray toBytes() const;
    // Nothing when `bytes` are not what toBytes() gives.
    static std::shared_ptr<const PronunciationList> fromBytes(const QByteArray &bytes);

    // No rule: texts stay as they are, upper case included.
    bool isEmpty() const { return m_rules.empty(); }
    const PronunciationRules &rules() const { return m_rules; }

    // Applies the rules for voices of `run.language` in their order, each to the output of
    // the ones before:
    // - plain rules that ignore case (the records of language.dat) find their written form
    //   without regard to case and insert their spoken form lower-cased, and then "%crlf"
    //   anywhere in the text becomes CR LF; once one of them applies, the whole text is
    //   spoken in lower case;
    // - plain rules that match case find the written form as written;
    // - whole-word and regular-expression rules through RulePattern; a rule that runs into
    //   its bound changes nothing, is noted in `run.stopped` and skipped from then on, and
    //   `error` says so.
    // A text that would grow past `maxLength` (negative: MaxCorrectedLength of the text)
    // keeps the rules before the one that would do it, and `error` says so.
    CorrectedText correct(const QString &text, CorrectionRun &run, ErrorRecord &error,
                          qsizetype maxLength = -1) const;
    // The rules for voices of every language but none of the rules of one language only.
    CorrectedText correct(const QString &text, ErrorRecord &error, qsizetype maxLength = -1) const;

private:
    PronunciationList();
    struct Compiled;
    // `lines`: each rule's line in language.dat (0 for none), for messages.
    static std::shared_ptr<const PronunciationList>
    make(PronunciationRules rules, std::vector<int> lines, ErrorRecord *error);

    // "Pronunciation rule <row>", with its line where it came from language.dat.
    QString describe(std::size_t index) const;

    PronunciationRules m_rules;
    std::vector<Compiled> m_compiled;
};
