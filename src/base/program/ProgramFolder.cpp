#include "program/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ProgramFolder::ProgramFolder(const QString &path) : m_path(QDir::cleanPath(path)) {}

ProgramFolder ProgramFolder::ofExecutable()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (exe.isEmpty())
        return ProgramFolder(QCoreApplication::applicationDirPath());
    return ProgramFolder(QFileInfo(exe).absolutePath());
}
