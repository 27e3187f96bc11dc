#pragma once

#include "program/ProgramFolder.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// What a start gave: started, or the system's description of why not.
struct StartResult {
    bool started = false;
    QString error;
    explicit operator bool() const { return started; }
};

// Whether the desktop has a program for the file at `path`, as xdg-mime tells it: xdg-open
// itself starts without complaint and only then finds none. True where xdg-mime is missing
// (the desktop's opener then answers for itself).
bool HasDefaultApplication(const QString &path);

// Starting other programs, opening pages and folders, and ending the process: behind one
// seam so that tests record what would have been launched.
class Launcher
{
public:
    virtual ~Launcher() = default;

    // Starts `program` without waiting: looked up in the program folder first, then on PATH,
    // never through a shell.
    virtual StartResult startDetached(const QString &program, const QStringList &arguments) = 0;
    // False when it could not be opened: no program for it, or the opener did not start.
    virtual bool openUrl(const QUrl &url) = 0;
    // Ends the process at once: no window is closed and nothing is saved. Callers return
    // right after it, so that a recording fake can stand in.
    virtual void exitNow(int code) = 0;
};

class DesktopLauncher : public Launcher
{
public:
    explicit DesktopLauncher(const ProgramFolder &folder) : m_folder(folder) {}

    StartResult startDetached(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
    void exitNow(int code) override;

private:
    ProgramFolder m_folder;
};
