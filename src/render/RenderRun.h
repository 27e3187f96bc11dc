#pragma once

#include "Chapters.h"
#include "export/SoundFormat.h"
#include "export/SoundTags.h"
#include "export/SpeechRenderer.h"
#include "subtitles/Subtitles.h"

#include <QString>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

class ProgressBar;
class SpeechTimeline;
class SpeechVoice;

// The signals that end a run; they are held back and looked at between blocks of sound, so
// that a run ends without leaving half a file.
sigset_t StopSignals();
// The stop signal waiting, 0 for none.
int PendingStop();

// What a run writes besides the sound, the same for every file.
struct RenderExtras {
    std::optional<SubtitleFormat> subtitles;
    bool chapterMarks = false;
    // Artist, album, language and comment; the title when the files are not numbered.
    SoundTags tags;
    // Files numbered by --split: each titled by its chapter.
    bool numbered = false;
};

// One run of parlora-render: the voice and its values are set on `voice`; each target is
// rendered, tagged and put in place, its subtitles beside it.
class RenderRun
{
public:
    RenderRun(std::shared_ptr<SpeechEngine> engine, SpeechVoice &voice, ProgressBar &progress,
              RenderExtras extras);

    // Long texts are spoken by up to `jobs` processes of `workerProgram` at once.
    void setParallel(const QString &workerProgram, int jobs)
    {
        m_renderer.setParallel(workerProgram, jobs);
    }

    void fail(const QString &file, const QString &why);
    // A message that does not make the run fail.
    void warn(const QString &file, const QString &why);
    bool failed() const { return m_failed; }
    int stoppedBy() const { return m_stoppedBy; }

    // Renders `target` into its file in `format`; a named pipe or a device there takes the
    // sound as a WAV stream.
    void toTarget(const RenderTarget &target, SoundFormat format);
    // Renders `target` as a WAV stream into `fd`, named `name` in messages.
    void toStream(const RenderTarget &target, int fd, const QString &name);
    // Speaks the cues of the subtitle file `input` at their times into `output` ("-":
    // standard output).
    void cuesTo(const QString &input, const std::vector<SubtitleCue> &cues, const QString &output,
                SoundFormat format);

    qint64 done = 0; // characters spoken so far, of every target

private:
    // What a rendering gives besides its sound.
    struct Spoken {
        QString text;                  // the texts joined, for the subtitles
        std::vector<qint64> starts;    // sample where each chapter starts
        std::vector<SubtitleCue> cues; // from a subtitle file: as spoken
    };
    using Produce = std::function<bool(const SpeechRenderer::Sink &, Spoken &)>;

    // Writes the sound of `produce` into `path`, tagged, with its subtitles beside.
    void toFile(const QString &path, const QString &name, SoundFormat format,
                const Produce &produce, const RenderTarget *target, const QString &spokenFrom = {});
    // Renders `target` into a file in `format`, in its place only once it is whole.
    void toFile(const RenderTarget &target, SoundFormat format);
    void toStream(const Produce &produce, int fd, const QString &name);
    bool speak(const RenderTarget &target, const SpeechRenderer::Sink &sink, Spoken &spoken,
               SpeechTimeline *timeline);
    bool speakCues(const QString &input, const std::vector<SubtitleCue> &cues,
                   const SpeechRenderer::Sink &sink, Spoken &spoken);
    SoundTags tagsFor(const RenderTarget *target, const QString &name, const Spoken &spoken,
                      qint64 samples) const;
    void writeSubtitles(const QString &soundPath, const std::vector<SubtitleCue> &cues,
                        const SubtitleHeader &header, const QString &spokenFrom);

    std::shared_ptr<SpeechEngine> m_engine;
    SpeechVoice &m_voice;
    SpeechRenderer m_renderer;
    ProgressBar &m_progress;
    RenderExtras m_extras;
    QString m_error;
    bool m_failed = false;
    int m_stoppedBy = 0;
};
