/*
 * Starts the worker program with posix_spawn, keeping its control socket end and sound pipe end in
 * the parent and closing the child's ends once the spawn returns. finish() closes input and waits;
 * stop() sends SIGTERM, waits up to two seconds and then kills. reap() polls waitpid every 5 ms
 * and clears m_pid when the process is gone or can no longer be waited for, so later stop() and
 * finish() calls do nothing.
 */
#include "parallel/WorkerProcess.h"

#include "parallel/RunMessages.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{

// Requested with F_SETPIPE_SZ below for the read end of the sound pipe.
constexpr int kPipeBytes = 1024 * 1024;

// Resets the descriptor to -1 so a second call does not close it again; -1 is skipped.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

std::unique_ptr<WorkerProcess> WorkerProcess::start(const QString &program, QString &why)
{
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // Both pairs are close-on-exec; the spawned program gets its ends through dup2, whose copies
    // do not keep that flag.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
        pipe2(output, O_CLOEXEC) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        // Ends that were never opened are still -1 and are skipped by closeFd.
        for (int fd : {input[0], input[1], output[0], output[1]})
            closeFd(fd);
        return nullptr;
    }

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, output[1], STDOUT_FILENO);
    // Leaves the child only standard input, output and error.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // These signals go back to default in the child, and the empty mask below clears any signals
    // this thread blocks.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGXFSZ})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = QFile::encodeName(program);
    // This process's id goes to the worker as an argument so it can check that its parent is still
    // this process.
    const QByteArray parent = QByteArray::number(qint64(getpid()));
    std::vector<char *> argv{const_cast<char *>(path.constData()), const_cast<char *>("--worker"),
                             const_cast<char *>(parent.constData()), nullptr};
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, path.constData(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(input[1]);
    ::close(output[1]);
    // Both child ends are already closed in the parent here, so only the parent ends remain to
    // close.
    if (error != 0) {
        why = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error)));
        ::close(input[0]);
        ::close(output[0]);
        return nullptr;
    }
    // Non-blocking, so a reader of the sound pipe is never held up.
    fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);
    // Fewer wake-ups on both sides; the system's limit may refuse it, which only costs speed.
    fcntl(output[0], F_SETPIPE_SZ, kPipeBytes);
    std::unique_ptr<WorkerProcess> process(new WorkerProcess);
    process->m_pid = pid;
    process->m_input = input[0];
    process->m_output = output[0];
    return process;
}

WorkerProcess::~WorkerProcess()
{
    if (m_pid > 0)
        stop();
    closeFd(m_input);
    closeFd(m_output);
}

bool WorkerProcess::send(const QByteArray &frame)
{
    return m_input >= 0 && RunMessages::writeAll(m_input, frame);
}

void WorkerProcess::closeInput()
{
    // Its word back may still come.
    if (m_input >= 0)
        shutdown(m_input, SHUT_WR);
}

bool WorkerProcess::reap(int ms, int &status)
{
    // Example: with ms 2000 it checks at waited 0, 5, ... 2000, 401 times, then gives up.
    for (int waited = 0;; waited += 5) {
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        // Any error other than EINTR, such as no such child, also counts as reaped.
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            m_pid = -1;
            return true;
        }
        if (waited >= ms)
            return false;
        const timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Returns -1 at once when there is no process left to wait for.
int WorkerProcess::finish(int ms)
{
    if (m_pid <= 0)
        return -1;
    closeInput();
    int status = 0;
    if (reap(ms, status))
        return status;
    stop();
    return -1;
}

void WorkerProcess::stop()
{
    if (m_pid <= 0)
        return;
    closeInput();
    int status = 0;
    // The stop signal lets it end its run's child first; the kill is for one that hangs.
    kill(m_pid, SIGTERM);
    if (reap(2000, status))
        return;
    kill(m_pid, SIGKILL);
    // A blocking wait after the kill, retried when interrupted.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}
