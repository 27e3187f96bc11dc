/*
 * Holds the helpers around a rule: whether it is a plain record, which voice languages it applies
 * to, the kinds' names in the rules file, and the shape a language tag must have. Both directions
 * of the name mapping search the one table, so each kind needs only one entry there.
 */
#include "text/PronunciationRule.h"

#include <array>
#include <utility>

namespace
{

using Kind = PronunciationRule::Kind;

const std::array<std::pair<Kind, const char16_t *>, 3> kKindNames = {{
    {Kind::Plain, u"plain"},
    {Kind::WholeWord, u"word"},
    {Kind::RegularExpression, u"regex"},
}};

bool isAsciiAlphanumeric(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

bool PronunciationRule::isRecord() const
{
    // Any other kind, case matching or a language makes the rule something other than a record.
    return kind == Kind::Plain && !matchCase && language.isEmpty();
}

bool PronunciationRule::appliesTo(QStringView voiceLanguage) const
{
    if (language.isEmpty())
        return true;
    // Compared without regard to case, so a rule for "EN" also takes "en-US".
    if (!voiceLanguage.startsWith(language, Qt::CaseInsensitive))
        return false;
    // "en" takes "en-us" but not "eo".
    return voiceLanguage.size() == language.size() || voiceLanguage[language.size()] == u'-';
}

QString KindName(PronunciationRule::Kind kind)
{
    for (const auto &[k, name] : kKindNames) {
        if (k == kind)
            return QString::fromUtf16(name);
    }
    // A kind missing from the table gives a null string.
    return QString();
}

bool KindFromName(QStringView name, PronunciationRule::Kind &kind)
{
    for (const auto &[k, known] : kKindNames) {
        if (name == QStringView(known)) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool IsLanguageTag(QStringView tag)
{
    // Counts the current part's length. A leading, doubled or trailing "-", a non-ASCII or
    // non-alphanumeric character, or a ninth character in one part fails. For example "en-us"
    // passes, while "en--us", "en-" and "abcdefghi" fail, and an empty tag fails as well.
    qsizetype partLength = 0;
    for (QChar c : tag) {
        if (c == u'-') {
            if (partLength == 0)
                return false;
            partLength = 0;
        } else if (!isAsciiAlphanumeric(c) || ++partLength > 8) {
            return false;
        }
    }
    return partLength > 0;
}
