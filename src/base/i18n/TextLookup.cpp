#include "i18n/TextLookup.h"

#include "platform/IniReader.h"
#include "settings/Settings.h"

#include <QFile>

namespace
{
const QString kMissing = QStringLiteral("???");
}

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue,
                      const QString &file, quint16 size)
{
    QString value = defaultValue;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray content = f.readAll();
        if (auto found = IniReader::lookup(content, section, key))
            value = *found;
    }
    if (size == 0)
        return QString();
    value.truncate(size - 1);
    return value;
}

void TextLookup::SetCurrentLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    if (m_listener)
        m_listener();
}

void TextLookup::ReadLanguageSetting(Settings &settings)
{
    SetCurrentLanguage(settings.language());
}

QString TextLookup::LanguageFilePath(const QString &language) const
{
    return m_folder.resource(language + QStringLiteral(".ini"));
}

QString TextLookup::GetLanguageString(const QString &key) const
{
    const QString value = ReadIniString(QStringLiteral("language"), key, kMissing,
                                        LanguageFilePath(m_language), 1024);
    return value == kMissing ? QString() : value;
}

QString TextLookup::GetPackageString(const QString &key) const
{
    return ReadIniString(QStringLiteral("shareware"), key, kMissing,
                         m_folder.distributorFile(QStringLiteral("shareware.ini")), 2048);
}
