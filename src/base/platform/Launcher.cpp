/*
 * Carries out the launcher seam on the desktop. Programs are started detached, from the program
 * folder or else from PATH, and a failure is reported as the system's error text. A local file is
 * first checked with xdg-mime for a default program, and only then handed to the desktop's opener.
 * Ending the process flushes stdio and then exits at once.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
QString SystemErrorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}
} // namespace

StartResult DesktopLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    // A search path given to findExecutable is the only place it looks, so the program folder
    // beats PATH.
    QString path = QStandardPaths::findExecutable(program, {m_folder.path()});
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        // Say what the system would have said had it been asked to run it.
        const QFileInfo named(QFileInfo(program).isAbsolute() ? program : m_folder.file(program));
        return {false, SystemErrorText(named.exists() ? EACCES : ENOENT)};
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(m_folder.path());
    if (!process.startDetached())
        return {false, process.errorString()};
    return {true, QString()};
}

bool HasDefaultApplication(const QString &path)
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return true;
    QProcess query;
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"),
                       QMimeDatabase().mimeTypeForFile(path).name()});
    // At most 5 seconds for an answer, then the query is killed and reaped.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return true; // no answer: the opener may yet know
    }
    // A failing query counts as a yes. Only a clean exit with empty output, for example no handler
    // for text/plain, means no program.
    return query.exitCode() != 0 || !query.readAllStandardOutput().trimmed().isEmpty();
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() &&
        !HasDefaultApplication(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void DesktopLauncher::exitNow(int code)
{
    // _Exit skips stdio's own flushing, so buffered output is written out here first.
    std::fflush(nullptr);
    std::_Exit(code);
}
