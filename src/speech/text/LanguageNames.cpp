/*
 * Finds a language's display name by numeric code in lists of code and name records, which
 * ListReader reads either from bytes or from the resource file of one interface language. lookUp
 * does the scan for both LookUpLanguageName overloads. LanguageNameOfTag turns a language tag into
 * a code through LanguageCodes before it looks the name up.
 */
#include "text/LanguageNames.h"

#include "engine/LanguageCodes.h"
#include "program/ProgramFolder.h"
#include "text/ListReader.h"

#include <array>
#include <limits>

namespace
{

// ListReader never flags a quoted field as a number, so a quoted code is normalised with
// PlainNumberText and then checked as unquoted. A quoted " 007 " gives 7, while "1.5" passes
// PlainNumberText but fails toLongLong and gives nothing.
std::optional<qint32> wholeNumber(const ListField &field)
{
    if (field.quoted) {
        // A quoted code is still a code, as long as it is a plain number.
        ListField unquoted;
        unquoted.text = PlainNumberText(field.text.trimmed());
        if (unquoted.text.isEmpty())
            return std::nullopt;
        unquoted.number = true;
        return wholeNumber(unquoted);
    }
    if (!field.number)
        return std::nullopt;
    bool ok = false;
    const qlonglong value = field.text.toLongLong(&ok);
    // A code outside qint32, such as 3000000000, is rejected rather than wrapped.
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

// Returns the first match and reads no further, so malformed records after it go unnoticed.
// `error` is written only when the reader has failed.
std::optional<QString> lookUp(ListReader &reader, qint32 code, ErrorRecord &error)
{
    std::array<ListField, 2> record;
    std::optional<QString> name;
    while (!name && !reader.atEnd()) {
        if (!reader.readRecord(record.data(), 2))
            break;
        const std::optional<qint32> recordCode = wholeNumber(record[0]);
        if (!recordCode) {
            reader.fail(ErrorNumber::TypeMismatch,
                        QStringLiteral("the language code \"%1\" is not a whole number")
                            .arg(record[0].text.left(40)),
                        reader.recordLine());
            break;
        }
        if (*recordCode == code)
            name = record[1].text;
    }
    if (reader.failed())
        error = reader.error();
    return name;
}

} // namespace

QString LanguageIdFilePath(const ProgramFolder &folder, const QString &language)
{
    return folder.resource(QStringLiteral("language_id.") + language + QStringLiteral(".dat"));
}

std::optional<QString> LookUpLanguageName(QByteArrayView list, const QString &listName, qint32 code,
                                          ErrorRecord &error)
{
    ListReader reader(list, listName);
    return lookUp(reader, code, error);
}

QStringList LanguageNamesOf(const ProgramFolder &folder, const QString &language)
{
    ListReader reader = ListReader::fromFile(LanguageIdFilePath(folder, language));
    QStringList names;
    std::array<ListField, 2> record;
    // Stops silently at the first unreadable record, and the codes in the first field are not
    // checked.
    while (!reader.atEnd() && reader.readRecord(record.data(), 2))
        names << record[1].text;
    return names;
}

std::optional<QString> LookUpLanguageName(const ProgramFolder &folder, const QString &language,
                                          qint32 code, ErrorRecord &error)
{
    ListReader reader = ListReader::fromFile(LanguageIdFilePath(folder, language));
    return lookUp(reader, code, error);
}

QString LanguageNameOfTag(const ProgramFolder &folder, const QString &language, const QString &tag)
{
    // "en_GB" and "EN-gb" give the same code. Lookup errors are dropped, and an unknown tag comes
    // back as it was given.
    const qint32 code =
        LanguageCodes::lcidForLanguage(tag.toLower().replace(u'_', u'-').toLatin1());
    ErrorRecord ignored;
    if (code != LanguageCodes::NoLanguageId) {
        if (auto name = LookUpLanguageName(folder, language, code, ignored)) {
            // A tag without a region names no country: "en" is English, not English
            // (United Kingdom), though it is spoken with that voice.
            const qsizetype region = name->indexOf(QStringLiteral(" ("));
            // The check region > 0 keeps a name that begins with " (" whole.
            if (!tag.contains(u'-') && !tag.contains(u'_') && region > 0 && name->endsWith(u')'))
                name->truncate(region);
            return *name;
        }
    }
    return tag;
}
