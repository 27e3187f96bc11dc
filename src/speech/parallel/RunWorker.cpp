#include "parallel/RunWorker.h"

#include "errors/ErrorNumbers.h"
#include "parallel/RunMessages.h"
#include "parallel/RunSynthesizer.h"
#include "text/Pronunciation.h"

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace RunMessages;

namespace
{

// Frames to this process come on its standard input, a socket that also takes its own word
// (ready, or why it failed); a run's sound goes out on standard output, where a run that is
// killed may leave half a frame.
constexpr int kControl = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
// Samples gathered before they go out: the pipe (1 MB where the system allows) and the
// parent take them in blocks.
constexpr size_t kBatch = 32 * 1024;

// Dies with the process that started this one, which must still be `parent`.
bool tieTo(pid_t parent)
{
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

sigset_t waitedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

std::optional<Frame> readFrame(FrameReader &reader)
{
    for (;;) {
        if (auto frame = reader.next())
            return frame;
        if (reader.broken())
            return std::nullopt;
        char buffer[64 * 1024];
        const ssize_t got = ::read(kControl, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        reader.add(buffer, got);
    }
}

// A run's sound and words, written out in batches: words first, then the samples they lie in.
// The samples are gathered behind the room for their frame's header.
class FrameOutput final : public RunSynthesizer::Output
{
public:
    bool sound(const int16_t *samples, int count) override
    {
        if (m_sound.empty())
            m_sound.resize(size_t(kHeaderBytes));
        const auto *bytes = reinterpret_cast<const char *>(samples);
        m_sound.insert(m_sound.end(), bytes, bytes + size_t(count) * 2);
        return m_sound.size() - size_t(kHeaderBytes) < kBatch * 2 || flush();
    }
    void word(qint64 sample, qsizetype offset) override { m_words.push_back({sample, offset}); }

    bool flush()
    {
        if (!m_words.empty() &&
            !writeAll(kOut,
                      frame(Type::Words, QByteArray(reinterpret_cast<const char *>(m_words.data()),
                                                    qsizetype(m_words.size() * sizeof(Word))))))
            return false;
        m_words.clear();
        if (!m_sound.empty()) {
            putHeader(Type::Samples, quint32(m_sound.size() - size_t(kHeaderBytes)),
                      m_sound.data());
            if (!writeAll(kOut, m_sound.data(), qsizetype(m_sound.size())))
                return false;
        }
        m_sound.clear();
        return true;
    }

private:
    std::vector<Word> m_words;
    std::vector<char> m_sound; // a Samples frame's header room, then its samples
};

// The child's part: speaks `run` and ends the process.
[[noreturn]] void speakRun(const SpeechRun &run, const RunSynthesizer::Values &values, pid_t worker)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!tieTo(worker))
        _exit(1);
    FrameOutput output;
    ErrorRecord warning;
    const ErrorRecord failure = RunSynthesizer::speak(run, values, output, warning);
    if (failure.failed() && failure.Description.isEmpty())
        _exit(1); // the parent stopped reading
    const bool written =
        output.flush() && (!warning.failed() || writeAll(kOut, warningFrame(warning))) &&
        writeAll(kOut, failure.failed() ? failedFrame(failure) : frame(Type::RunEnd));
    _exit(written ? 0 : 1);
}

// Why a run's child ended as it did; empty when it ended well.
QString childEnd(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (WIFSIGNALED(status))
        return QStringLiteral("The speech process of a part of the text was ended by signal %1.")
            .arg(WTERMSIG(status));
    return QStringLiteral("The speech process of a part of the text ended with status %1.")
        .arg(WEXITSTATUS(status));
}

// Waits for `child`; a stop signal kills it first. False when the worker is to stop.
bool waitFor(pid_t child, const sigset_t &signals, int &status)
{
    for (;;) {
        const int signal = sigwaitinfo(&signals, nullptr);
        if (signal < 0 && errno == EINTR)
            continue;
        if (signal == SIGCHLD || signal < 0) {
            const pid_t done = waitpid(child, &status, signal < 0 ? 0 : WNOHANG);
            if (done == child)
                return true;
            continue;
        }
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
}

} // namespace

int RunWorkerMain(pid_t parent)
{
    if (!tieTo(parent))
        return 1;
    // Signals are waited for, never handled: a stop ends the run's child before this process.
    const sigset_t signals = waitedSignals();
    sigprocmask(SIG_BLOCK, &signals, nullptr);

    FrameReader reader;
    const auto setupFrame = readFrame(reader);
    const auto setup = setupFrame && setupFrame->type == Type::Setup
                           ? readSetup(setupFrame->payload)
                           : std::nullopt;
    if (!setup)
        return 2;
    std::shared_ptr<const PronunciationList> pronunciation;
    if (!setup->pronunciation.isEmpty())
        pronunciation = PronunciationList::fromBytes(setup->pronunciation);
    ErrorRecord failure = RunSynthesizer::start(setup->voice);
    if (!failure.failed() && !setup->pronunciation.isEmpty() && !pronunciation)
        failure.set(ErrorNumber::EngineFailed,
                    QStringLiteral("The pronunciation list did not reach a speech process."));
    if (failure.failed()) {
        writeAll(kControl, failedFrame(failure));
        return 1;
    }
    if (!writeAll(kControl, frame(Type::Ready)))
        return 1;
    const RunSynthesizer::Values values{setup->voice, setup->rate,         setup->pitch,
                                        setup->gain,  pronunciation.get(), setup->language};

    const pid_t self = getpid();
    while (const auto next = readFrame(reader)) {
        const auto run = next->type == Type::Run ? readRun(next->payload) : std::nullopt;
        if (!run)
            return 2;
        const pid_t child = fork();
        if (child == 0)
            speakRun(*run, values, self);
        if (child < 0) {
            ErrorRecord error;
            error.set(ErrorNumber::EngineFailed,
                      QStringLiteral("No process could be started for a part of the text."));
            writeAll(kControl, failedFrame(error));
            return 1;
        }
        int status = 0;
        if (!waitFor(child, signals, status))
            return 1;
        if (const QString why = childEnd(status); !why.isEmpty()) {
            ErrorRecord error;
            error.set(ErrorNumber::EngineFailed, why);
            writeAll(kControl, failedFrame(error));
            return 1;
        }
    }
    return reader.broken() ? 2 : 0;
}
