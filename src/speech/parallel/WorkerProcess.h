#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

// A run process: the worker program started with `--worker` and this process's id, never
// through a shell, its standard input a socket for frames both ways (what it is told, and its
// own word back) and its standard output a pipe for the sound it speaks; standard error is
// shared. It inherits no other descriptor, starts
// with the stop signals at their defaults and dies with the thread that started it: start it
// on a thread that outlives it.
class WorkerProcess
{
public:
    // Nothing, and why, when it could not be started.
    static std::unique_ptr<WorkerProcess> start(const QString &program, QString &why);
    // Stops it where it still runs; either way it is reaped.
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess &) = delete;
    WorkerProcess &operator=(const WorkerProcess &) = delete;

    pid_t pid() const { return m_pid; }
    // Where its sound comes from, and its own word (both non-blocking to read).
    int output() const { return m_output; }
    int control() const { return m_input; }
    // False when it no longer takes any.
    bool send(const QByteArray &frame);
    // Its input ends: it finishes what it does and exits.
    void closeInput();
    // Waits up to `ms` for it to exit after its input ended, then stops it. Its exit status
    // as waitpid() gives it, -1 when it had to be stopped.
    int finish(int ms);
    // Ends it now: the stop signal, after a moment the kill, and it is reaped.
    void stop();

private:
    WorkerProcess() = default;
    bool reap(int ms, int &status);

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
};
