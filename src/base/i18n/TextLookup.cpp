/*
 * Holds the interface texts of the current language. It reads the language file once, when that
 * language becomes current, keeping only the keys that also occur in the German texts built into
 * the program. Any key the file lacks falls back to those built-in texts. The same reading pass
 * also records the file's QtLocale entry and the list of missing keys, and then the registered
 * listener is told about the change.
 */
#include "i18n/TextLookup.h"

#include "i18n/LanguageFiles.h"
#include "platform/IniReader.h"
#include "settings/Settings.h"

#include <QFile>
#include <QSet>

namespace
{
const QString kMissing = QStringLiteral("???");
// A language text holds at most this many characters, as the Windows reader gave them.
constexpr qsizetype kTextSize = 1023;

QByteArray FileContent(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives empty content, which the INI reader treats as having no
    // sections at all.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The German texts built into the program, in the order of their file.
struct BuiltInTexts {
    QList<IniReader::Entry> entries;
    QHash<QString, QString> byKey; // key in lower case
};

const BuiltInTexts &BuiltIn()
{
    // The built-in texts are parsed once from the Qt resource; every key of their [language]
    // section is accepted. The reader already drops later duplicates of a name, so byKey holds
    // exactly one value per lower-case key.
    static const BuiltInTexts texts = [] {
        BuiltInTexts built;
        built.entries = IniReader::section(FileContent(QStringLiteral(":/i18n/deutsch.ini")),
                                           u"language", [](const QString &) { return true; });
        for (const IniReader::Entry &entry : built.entries)
            built.byKey.insert(entry.key.toLower(), entry.value);
        return built;
    }();
    return texts;
}
} // namespace

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file, quint16 size)
{
    QString value = defaultValue;
    QFile f(file);
    // The file is opened and parsed again on every call, and the default value stays when the file
    // or the key is missing.
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray content = f.readAll();
        if (auto found = IniReader::lookup(content, section, key))
            value = *found;
    }
    // With size 0 the result is empty even when there is a default value.
    if (size == 0)
        return QString();
    // Example: size 256 keeps at most 255 characters, and a shorter value is left unchanged.
    value.truncate(size - 1);
    return value;
}

bool IsLanguageName(const QString &language)
{
    // Rejects the empty name, "." and "..", any path separator and NUL, so that language + ".ini"
    // always names a file directly inside the resources folder.
    return !language.isEmpty() && language != u"." && language != u".." &&
           !language.contains(u'/') && !language.contains(u'\\') && !language.contains(QChar());
}

TextLookup::TextLookup(const ProgramFolder &folder, const QLocale &system)
    : m_folder(folder), m_system(system)
{
}

void TextLookup::SetCurrentLanguage(const QString &language)
{
    m_language = IsLanguageName(language) ? language : kBuiltInLanguage;
    readLanguageFile();
    // The listener runs only after the file has been read, so NamedQtLocale already reports the
    // new file's locale when the listener asks.
    if (m_listener)
        m_listener();
}

void TextLookup::ReadLanguageSetting(Settings &settings)
{
    // "/" names no language file, so it cannot be stored as one: it marks "nothing stored".
    const QString stored =
        settings.read(QString::fromLatin1(SettingKeys::Language.section),
                      QString::fromLatin1(SettingKeys::Language.key), QStringLiteral("/"));
    const QString wanted = stored == u"/" ? languageForLocale() : stored;
    const QString language = IsLanguageName(wanted) ? wanted : kBuiltInLanguage;
    // On the first call m_read is still false, so the file is read even when the wanted language
    // equals the default value of m_language.
    if (!m_read || language != m_language)
        SetCurrentLanguage(language);
}

QString TextLookup::languageForLocale() const
{
    // The language files are sorted by name: the first of the system's language wins, unless
    // a later one names its country too.
    QString found;
    for (const LanguageFileEntry &file : ListLanguageFiles(m_folder)) {
        const QString named =
            ReadIniString(QStringLiteral("information"), QStringLiteral("QtLocale"), QString(),
                          LanguageFilePath(file.baseName), 64)
                .trimmed();
        if (named.isEmpty())
            continue;
        const QLocale locale(named);
        // A file is skipped when its locale's language differs from the system's, and every file
        // is skipped when the system locale is C.
        if (locale.language() != m_system.language() || m_system.language() == QLocale::C)
            continue;
        // Example: with a system locale of de_AT, a.ini naming "de" and b.ini naming "de_AT",
        // a.ini is remembered first and b.ini is then returned because it matches exactly. Without
        // b.ini, a.ini is returned.
        if (locale.name() == m_system.name())
            return file.baseName;
        if (found.isEmpty())
            found = file.baseName;
    }
    return found.isEmpty() ? kBuiltInLanguage : found;
}

void TextLookup::readLanguageFile()
{
    // m_read is set even when the file cannot be read. In that case every text comes from the
    // built-in set and every key is listed as missing.
    m_read = true;
    const BuiltInTexts &builtIn = BuiltIn();
    const QByteArray content = FileContent(LanguageFilePath(m_language));
    m_texts.clear();
    // Only the keys the program knows are kept, whatever the size of the file.
    for (const IniReader::Entry &entry :
         IniReader::section(content, u"language", [&builtIn](const QString &key) {
             // The filter receives keys already in lower case, which is the form the keys of byKey
             // are stored in.
             return builtIn.byKey.contains(key);
         })) {
        if (entry.value != kMissing)
            m_texts.insert(entry.key.toLower(), entry.value.left(kTextSize));
    }
    m_missing.clear();
    // The missing keys follow the order of the built-in file and keep its original letter case.
    for (const IniReader::Entry &entry : builtIn.entries) {
        if (!m_texts.contains(entry.key.toLower()))
            m_missing << entry.key;
    }
    const QList<IniReader::Entry> information = IniReader::section(
        content, u"information", [](const QString &key) { return key == u"qtlocale"; });
    // The filter compares against "qtlocale" because the reader passes keys in lower case. A file
    // with no QtLocale entry leaves this empty, and the caller then falls back to UnnamedQtLocale.
    m_qtLocale = information.isEmpty() ? QString() : information.first().value.trimmed();
}

QString TextLookup::LanguageFilePath(const QString &language) const
{
    return m_folder.resource(language + QStringLiteral(".ini"));
}

QString TextLookup::GetLanguageString(const QString &key) const
{
    // The key is trimmed and lower-cased to match how texts are stored. A key found neither in the
    // file nor in the built-in texts gives QHash's default, the empty string.
    const QString lower = key.trimmed().toLower();
    const auto own = m_texts.constFind(lower);
    if (own != m_texts.constEnd())
        return *own;
    return BuiltIn().byKey.value(lower).left(kTextSize);
}

QString TextLookup::GetPackageString(const QString &key) const
{
    // Reads the distributor's file on each call, and with size 2048 a value keeps at most 2047
    // characters.
    return ReadIniString(QStringLiteral("shareware"), key, kMissing,
                         m_folder.distributorFile(QStringLiteral("shareware.ini")), 2048);
}
