/*
 * Finds the language files among the *.ini files of the resources folder by reading each file's
 * [information] section, and maps a chosen entry back to the language name that gets stored. Both
 * functions list the folder afresh on each call, so a file added or removed in the meantime counts
 * at once.
 */
#include "i18n/LanguageFiles.h"

#include "i18n/TextLookup.h"

#include <QDir>
#include <QFileInfo>

namespace
{
QFileInfoList IniFiles(const ProgramFolder &folder)
{
    QDir dir(folder.resources());
    dir.setNameFilters({QStringLiteral("*.ini")});
    // Plain files only; hidden ones are not listed. Sorted, so the list is the same each time.
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryInfoList();
}
} // namespace

QList<LanguageFileEntry> ListLanguageFiles(const ProgramFolder &folder)
{
    QList<LanguageFileEntry> entries;
    const QString information = QStringLiteral("information");
    for (const QFileInfo &file : IniFiles(folder)) {
        const QString path = file.filePath();
        const QString mark =
            ReadIniString(information, QStringLiteral("IsLanguageFile"), QString(), path, 256);
        // The reader hands values back trimmed and unquoted, so "TRUE" and " true " pass here,
        // while "yes" or "1" do not.
        if (mark.toLower() != u"true")
            continue;
        entries.append(
            {ReadIniString(information, QStringLiteral("LanguageName"), QString(), path, 256),
             file.completeBaseName()});
    }
    return entries;
}

QString LanguageForEntry(const ProgramFolder &folder, const LanguageFileEntry &entry)
{
    for (const LanguageFileEntry &file : ListLanguageFiles(folder)) {
        // Example: an entry named "English" that came from en.ini gives "english" when english.ini
        // is listed, with that file's own letter case, and gives "en" otherwise.
        if (file.baseName.compare(entry.name, Qt::CaseInsensitive) == 0)
            return file.baseName;
    }
    return entry.baseName;
}
