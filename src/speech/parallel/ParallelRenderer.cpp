/*
 * Speaks a text on several worker processes and hands their sound on in the text's order.
 * Session::run loops: it checks for a cancel, cuts runs ahead, starts processes and gives each
 * idle one the next run, hands on the queued frames of the current run, and otherwise polls. Sound
 * frames from each process's output are queued under the run they belong to. Only the current
 * run's queue is handed on, and a RunEnd frame moves on to the next run. Control frames only
 * report failure. The first failure ends the loop and every process with it.
 */
#include "parallel/ParallelRenderer.h"

#include "engine/private/SpeechJob.h"
#include "engine/SpeechVoice.h"
#include "errors/ErrorNumbers.h"
#include "parallel/SpeechRuns.h"
#include "parallel/WorkerProcess.h"
#include "text/Pronunciation.h"

#include <cerrno>
#include <deque>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace RunMessages;

namespace
{

// A run on its way: the frames that came for it and have not been handed on.
struct RunState {
    SpeechRun run;
    std::deque<Frame> frames;
    // Payload bytes queued in frames. wait() stops reading this run's process once the count
    // reaches kAheadSamples * 2, the bytes of that many 16-bit samples.
    qint64 bytes = 0;
};

// A worker with a frame reader for each of its two channels: sound on output() and failures on
// control().
struct Process {
    std::unique_ptr<WorkerProcess> process;
    FrameReader sound;
    FrameReader control;
    qsizetype run = -1; // the run it speaks, -1 when it waits for one
};

// Files a description under EngineFailed, the number used for every process failure here.
ErrorRecord failure(const QString &why)
{
    ErrorRecord error;
    error.set(ErrorNumber::EngineFailed, why);
    return error;
}

// A negative status, or one that neither exited nor was signalled, reads as a process that stopped
// answering.
QString exitDescription(int status)
{
    if (status >= 0 && WIFSIGNALED(status))
        return QStringLiteral("A speech process was ended by signal %1.").arg(WTERMSIG(status));
    if (status >= 0 && WIFEXITED(status))
        return QStringLiteral("A speech process ended with status %1.").arg(WEXITSTATUS(status));
    return QStringLiteral("A speech process stopped answering.");
}

// One render: the runs as they are cut, the processes speaking them, and the run whose sound
// is handed on now.
class Session
{
public:
    // The setup is encoded once, so every started process gets the same bytes. Program, text, sink
    // and words are held by reference and must outlive the session.
    Session(const QString &program, int jobs, const Setup &setup, const SpeechText &text,
            const ParallelRenderer::Sink &sink, const ParallelRenderer::Words &words)
        : m_program(program), m_jobs(jobs), m_setup(setupFrame(setup)), m_text(text), m_sink(sink),
          m_words(words)
    {
    }

    // Order of each turn: cut before assigning, so runs cut now can go to idle processes in the
    // same turn. Hand on before polling, so queued frames leave before more are read. A cancel
    // sets number None with the description "cancelled".
    ErrorRecord run(const ParallelRenderer::Cancelled &cancelled, ErrorRecord *warning)
    {
        m_warning = warning;
        for (;;) {
            if (cancelled && cancelled()) {
                m_failure.set(ErrorNumber::None, QStringLiteral("cancelled"));
                break;
            }
            cut();
            if (!startAndAssign() || !handOn())
                break;
            // m_current equals the run count only after a RunEnd has been handed on for every run
            // cut.
            if (m_allCut && m_current == m_runs.size())
                return finish();
            if (!wait())
                break;
        }
        m_processes.clear(); // each stopped and reaped
        return m_failure;
    }

    int processesUsed() const { return m_processesUsed; }
    qint64 mostHeld() const { return m_mostHeld; }

private:
    // Example: jobs 4, m_nextRun 2 and 3 runs cut give wanted 6, so up to 3 more are taken.
    void cut()
    {
        if (m_allCut)
            return;
        // Runs are cut only as the processes need them: each holds a copy of its text.
        const size_t wanted = m_nextRun + size_t(m_jobs);
        if (m_runs.size() >= wanted)
            return;
        // Read before take: had the text completed only during take, parts added meanwhile could
        // be left uncut while the cutter was finished.
        const bool complete = m_text.complete();
        const size_t most = wanted - m_runs.size();
        std::vector<SpeechRun> runs = m_cutter.take(m_text, most);
        const bool exhausted = runs.size() < most;
        for (SpeechRun &run : runs)
            m_runs.push_back({std::move(run), {}, 0});
        // Fewer runs than asked from a complete text means it is all seen. The cutter's finish
        // then gives any last run still held, and no more are cut.
        if (complete && exhausted) {
            if (auto last = m_cutter.finish())
                m_runs.push_back({std::move(*last), {}, 0});
            m_allCut = true;
        }
    }

    // With no run left the process stays idle (run -1) and this succeeds. The run counts as
    // assigned only once its frame was sent.
    bool assign(Process &process)
    {
        if (m_nextRun >= m_runs.size())
            return true;
        if (!process.process->send(runFrame(m_runs[m_nextRun].run)))
            return processEnded(process);
        process.run = qsizetype(m_nextRun++);
        return true;
    }

    // Idle processes get runs first. New processes start only while an unassigned run exists, so a
    // short text with one run starts one process. Processes are removed only when the session
    // ends, so the count is the most that ran at once.
    bool startAndAssign()
    {
        for (Process &process : m_processes) {
            if (process.run < 0 && !assign(process))
                return false;
        }
        while (m_nextRun < m_runs.size() && int(m_processes.size()) < m_jobs) {
            QString why;
            auto started = WorkerProcess::start(m_program, why);
            if (!started) {
                m_failure = failure(
                    QStringLiteral("The speech processes could not be started: %1").arg(why));
                return false;
            }
            m_processes.push_back({std::move(started), {}, {}, -1});
            m_processesUsed = int(m_processes.size());
            Process &process = m_processes.back();
            // The setup frame must precede the first run frame a process is sent.
            if (!process.process->send(m_setup))
                return processEnded(process);
            if (!assign(process))
                return false;
        }
        return true;
    }

    // Hands on what came for the current run, and moves on past each run that ended.
    bool handOn()
    {
        while (m_current < m_runs.size()) {
            RunState &state = m_runs[m_current];
            if (state.frames.empty())
                return true;
            // The frame is moved out before it is popped. The byte counts drop so wait() may read
            // this run's process again.
            const Frame frame = std::move(state.frames.front());
            state.frames.pop_front();
            state.bytes -= frame.payload.size();
            m_held -= frame.payload.size();
            switch (frame.type) {
            case Type::Samples: {
                // Two bytes per sample: a payload of 960 bytes is 480 samples.
                const qint64 count = frame.payload.size() / 2;
                m_runSamples += count;
                if (!m_sink(reinterpret_cast<const int16_t *>(frame.payload.constData()), count)) {
                    m_failure.set(ErrorNumber::FileAccess, QString());
                    return false;
                }
                break;
            }
            case Type::Words: {
                const auto *word = reinterpret_cast<const Word *>(frame.payload.constData());
                const qsizetype n = frame.payload.size() / qsizetype(sizeof(Word));
                // Word times and offsets are made whole-text: with 48000 samples handed on before,
                // a word at run sample 100 is sample 48100, and its offset is moved by the run's
                // offset.
                for (qsizetype i = 0; m_words && i < n; ++i)
                    m_words(m_samplesBefore + word[i].sample, state.run.offset + word[i].offset);
                break;
            }
            case Type::Warning:
                // Only the first warning is kept; later ones are dropped while the held one has
                // failed.
                if (m_warning && !m_warning->failed())
                    *m_warning = readError(frame.payload);
                break;
            case Type::RunEnd:
                m_samplesBefore += m_runSamples;
                m_runSamples = 0;
                // Clearing the state frees the run's copy of its text; its slot stays so run
                // indices keep their meaning.
                state = {};
                ++m_current;
                break;
            default:
                break;
            }
        }
        return true;
    }

    // The process's output ended before it was told to end.
    bool processEnded(Process &process)
    {
        // Whatever the status, this always returns false, so callers can return it directly.
        m_failure = failure(exitDescription(process.process->finish(1000)));
        return false;
    }

    // Reads from `fd` of `process` into `reader`; false when the render is to end.
    bool read(Process &process, int fd, FrameReader &reader)
    {
        // A 256 KiB buffer on the stack per read.
        char buffer[256 * 1024];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Pipes fail recv with ENOTSOCK and are read with read instead.
        const ssize_t read = got < 0 && errno == ENOTSOCK ? ::read(fd, buffer, sizeof buffer) : got;
        if (read < 0)
            return errno == EAGAIN || errno == EINTR || processEnded(process);
        if (read == 0)
            return processEnded(process);
        reader.add(buffer, read);
        return true;
    }

    // What a process says of itself: that it is ready, or why it failed.
    bool takeControl(Process &process)
    {
        if (!read(process, process.process->control(), process.control))
            return false;
        // Frames other than Failed, such as Ready, are read and dropped.
        while (auto frame = process.control.next()) {
            if (frame->type == Type::Failed) {
                m_failure = readError(frame->payload);
                return false;
            }
        }
        // broken() always returns false after setting the failure, so this is true only when the
        // reader is whole.
        return !process.control.broken() || broken();
    }

    // Records that a process sent bytes that do not parse as frames.
    bool broken()
    {
        m_failure = failure(QStringLiteral("A speech process sent what no speech is."));
        return false;
    }

    // The sound of a process's run.
    bool takeSound(Process &process)
    {
        if (!read(process, process.process->output(), process.sound))
            return false;
        while (auto frame = process.sound.next()) {
            if (frame->type == Type::Failed) {
                m_failure = readError(frame->payload);
                return false;
            }
            // Sound frames are valid only for an assigned run.
            if (process.run < 0) {
                m_failure = failure(QStringLiteral("A speech process sent sound for no text."));
                return false;
            }
            RunState &state = m_runs[size_t(process.run)];
            // After RunEnd the process is idle and gets the next run in the following turn of
            // run().
            if (frame->type == Type::RunEnd)
                process.run = -1;
            state.bytes += frame->payload.size();
            m_held += frame->payload.size();
            // The peak of m_held is reported as mostHeld().
            m_mostHeld = std::max(m_mostHeld, m_held);
            state.frames.push_back(std::move(*frame));
        }
        return !process.sound.broken() || broken();
    }

    // Waits for any process that may send: the one of the current run always, the others
    // while their run holds less than the bound, and those without a run (to see them end).
    bool wait()
    {
        std::vector<pollfd> fds;
        std::vector<std::pair<Process *, bool>> polled; // and whether it is the sound
        for (Process &process : m_processes) {
            fds.push_back({process.process->control(), POLLIN, 0});
            polled.push_back({&process, false});
            // A process left out of the poll stops once its pipe fills, which bounds what a run
            // ahead holds; with 2M samples that is 4 MiB plus the pipe's content.
            const bool mayRead =
                process.run < 0 || size_t(process.run) == m_current ||
                m_runs[size_t(process.run)].bytes < ParallelRenderer::kAheadSamples * 2;
            if (!mayRead)
                continue;
            fds.push_back({process.process->output(), POLLIN, 0});
            polled.push_back({&process, true});
        }
        // A text still coming is looked at again soon; a cancel now and then.
        const int ready = ::poll(fds.data(), fds.size(), m_allCut || m_text.complete() ? 100 : 10);
        if (ready < 0)
            return errno == EINTR;
        for (size_t i = 0; i < fds.size(); ++i) {
            // A hang-up sets revents as well; the read then returns 0 and ends the process.
            if (fds[i].revents == 0)
                continue;
            auto [process, sound] = polled[i];
            if (!(sound ? takeSound(*process) : takeControl(*process)))
                return false;
        }
        return true;
    }

    // Reached only after every run was handed on.
    ErrorRecord finish()
    {
        // Each process ends once its input does; one that does not is stopped.
        for (Process &process : m_processes)
            process.process->closeInput();
        // Inputs are all closed before any wait, so the processes end together rather than one
        // after another.
        for (Process &process : m_processes)
            process.process->finish(5000);
        return m_failure;
    }

    const QString &m_program;
    const int m_jobs;
    const QByteArray m_setup;
    const SpeechText &m_text;
    const ParallelRenderer::Sink &m_sink;
    const ParallelRenderer::Words &m_words;
    ErrorRecord *m_warning = nullptr;

    SpeechRunCutter m_cutter;
    bool m_allCut = false;
    std::deque<RunState> m_runs;
    size_t m_nextRun = 0;
    size_t m_current = 0;
    qint64 m_samplesBefore = 0; // of the runs handed on
    qint64 m_runSamples = 0;    // of the current run so far
    std::vector<Process> m_processes;
    int m_processesUsed = 0;
    qint64 m_held = 0; // bytes of every run's frames not yet handed on
    qint64 m_mostHeld = 0;
    ErrorRecord m_failure;
};

} // namespace

// A job count below 1 is taken as 1.
ParallelRenderer::ParallelRenderer(QString workerProgram, int jobs)
    : m_program(std::move(workerProgram)), m_jobs(std::max(1, jobs))
{
}

// Counts the CPUs in this process's affinity mask; 1 when it cannot be read or is empty.
int ParallelRenderer::UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

ErrorRecord ParallelRenderer::render(SpeechVoice &voice, const std::shared_ptr<SpeechText> &text,
                                     const Sink &sink, const Words &words,
                                     const Cancelled &cancelled, ErrorRecord *warning)
{
    // A voice that cannot make a job returns its own error without starting a process.
    const auto job = voice.makeJob(text);
    if (!job)
        return voice.lastError();
    return render(*job, sink, words, cancelled, warning);
}

ErrorRecord ParallelRenderer::render(const SpeechJob &job, const Sink &sink, const Words &words,
                                     const Cancelled &cancelled, ErrorRecord *warning)
{
    // Reset first, so a failed render does not report the last one's figures.
    m_processesUsed = 0;
    m_mostHeld = 0;
    // An empty pronunciation payload stands for no list.
    const Setup setup{job.voice,
                      job.rate,
                      job.pitch,
                      job.gain,
                      job.pronunciation ? job.pronunciation->toBytes() : QByteArray(),
                      job.correction.language};
    Session session(m_program, m_jobs, setup, *job.text, sink, words);
    const ErrorRecord result = session.run(cancelled, warning);
    m_processesUsed = session.processesUsed();
    m_mostHeld = session.mostHeld();
    return result;
}
