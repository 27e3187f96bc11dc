#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// One rule of the pronunciation list as the user writes it: a plain value, so that the list
// can be copied, compared and handed to whoever applies it.
struct PronunciationRule {
    enum class Kind {
        // The written form anywhere, also inside longer words.
        Plain,
        // The written form where no letter, digit or underscore adjoins it.
        WholeWord,
        // A regular expression (PCRE2); "$1" or "${name}" in the spoken form stand for what
        // its groups matched.
        RegularExpression,
    };

    QString written;
    QString spoken; // "%crlf" stands for a line break
    Kind kind = Kind::Plain;
    // Compared with letter case as written; otherwise without regard to it.
    bool matchCase = false;
    // A language tag ("de", "en-us"): the rule applies only to voices of that language (and
    // "en" to every English one). Empty: to every voice.
    QString language;

    // Today's records, as every Parlora reads them from language.dat: plain, case-blind, for
    // every voice. Such rules also speak the whole text in lower case.
    bool isRecord() const;
    bool appliesTo(QStringView voiceLanguage) const;

    friend bool operator==(const PronunciationRule &, const PronunciationRule &) = default;
};

using PronunciationRules = std::vector<PronunciationRule>;

// The name of a kind in the rules file, and back (nothing for an unknown name).
QString KindName(PronunciationRule::Kind kind);
bool KindFromName(QStringView name, PronunciationRule::Kind &kind);

// A language tag as rules may name it: letters and digits in parts of 1 to 8, joined by "-".
bool IsLanguageTag(QStringView tag);
