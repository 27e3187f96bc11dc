#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

bool DesktopLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QString path = QStandardPaths::findExecutable(program, {m_folder.path()});
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments, m_folder.path());
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopLauncher::exitNow(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}
