#pragma once

#include "program/ProgramFolder.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// Starting other programs, opening pages and folders, and ending the process: behind one
// seam so that tests record what would have been launched.
class Launcher
{
public:
    virtual ~Launcher() = default;

    // Starts `program` without waiting: looked up in the program folder first, then on PATH,
    // never through a shell. Returns false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Ends the process at once: no window is closed and nothing is saved. Callers return
    // right after it, so that a recording fake can stand in.
    virtual void exitNow(int code) = 0;
};

class DesktopLauncher : public Launcher
{
public:
    explicit DesktopLauncher(const ProgramFolder &folder) : m_folder(folder) {}

    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
    void exitNow(int code) override;

private:
    ProgramFolder m_folder;
};
