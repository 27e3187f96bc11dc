/*
 * Single values are read from INI files, and the file is opened and parsed anew on each call.
 * Language texts come from the current language file, and package texts from shareware.ini in the
 * program folder.
 */
#include "i18n/TextLookup.h"

#include "app/ProgramFolder.h"
#include "platform/IniReader.h"

#include <QFile>

namespace {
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
    // A size of zero gives the empty text. Otherwise at most size - 1 characters are kept, so a
    // limit of 1024 returns up to 1023, and the default is cut the same way.
    if (size == 0)
        return QString();
    value.truncate(size - 1);
    return value;
}

QString LanguageFilePath(const QString &language)
{
    return ResourcesFolder() + u'/' + language + QStringLiteral(".ini");
}

QString GetLanguageString(const QString &key)
{
    const QString value = ReadIniString(QStringLiteral("language"), key, kMissing,
                                        LanguageFilePath(CurrentLanguage), 1024);
    return value == kMissing ? QString() : value;
}

QString GetPackageString(const QString &key)
{
    return ReadIniString(QStringLiteral("shareware"), key, kMissing,
                         ProgramFolder() + QStringLiteral("/shareware.ini"), 2048);
}
