/*
 * Starts programs, opens URLs and ends the process. A program is looked up first in the program's
 * folder, then on the search path, and runs detached with that folder as its working directory.
 */
#include "platform/Launcher.h"

#include "app/ProgramFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

bool DesktopLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QString path = QStandardPaths::findExecutable(program, {ProgramFolder()});
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments, ProgramFolder());
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopLauncher::exitNow(int code)
{
    // _Exit runs no atexit handlers or static destructors and flushes nothing, so every C stream
    // is flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}
