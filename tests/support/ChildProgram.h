#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Programs the test programs of the speech library start beside them. They are started by
// posix_spawn, not QProcess: QProcess starts its child by a clone that shares the calling
// thread's memory until the program runs, in a way ThreadSanitizer cannot follow, and that
// thread's later locking is then reported as races (scripts/test runs these tests with it).
namespace ChildProgram
{

// Starts `program` (looked up in PATH) with `arguments`, standard output into `output` when
// it is not -1, standard error inherited. The process id, or -1.
inline pid_t Start(const QString &program, const QStringList &arguments, int output = -1)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Ends the program with SIGKILL (a stopped one too) and waits for it.
inline void Kill(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// What `program` prints on standard output when run to its end; nothing when it could not be
// started or fell silent for `timeoutMs` without ending (it is then killed).
inline std::optional<QByteArray> Output(const QString &program, const QStringList &arguments,
                                        int timeoutMs = 10000)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = Start(program, arguments, fds[1]);
    ::close(fds[1]);
    QByteArray output;
    bool ended = false;
    pollfd readable{fds[0], POLLIN, 0};
    while (pid > 0 && ::poll(&readable, 1, timeoutMs) > 0) {
        char buffer[4096];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = got == 0;
            break;
        }
        output.append(buffer, got);
    }
    ::close(fds[0]);
    Kill(pid);
    if (!ended)
        return std::nullopt;
    return output;
}

} // namespace ChildProgram
