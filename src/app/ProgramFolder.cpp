/*
 * Finds the folder of the running executable, or a folder set in its place, and the resources
 * folder within it. A non-empty override always wins. Otherwise links in the executable's path are
 * resolved, and when that gives nothing, Qt's cleaned application folder is used.
 */
#include "app/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &overrideFolder()
{
    // One value for the whole process; empty means no override.
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (exe.isEmpty())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QFileInfo(exe).absolutePath();
}

QString ResourcesFolder()
{
    return ProgramFolder() + QStringLiteral("/resources");
}

void SetProgramFolderOverride(const QString &folder)
{
    overrideFolder() = QDir::cleanPath(folder);
}
