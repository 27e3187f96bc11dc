#pragma once

#include "engine/VoiceSource.h"
#include "errors/ErrorRecord.h"
#include "export/TextRenderer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PronunciationList;
class SpeechText;
class SpeechTimeline;

// What a control last rendered into a file, for subtitles and tags: the file, the text it was
// handed, the words and silences of the sound as written, and the voice.
struct FileSpeech {
    QString path;
    std::shared_ptr<SpeechText> text;
    std::shared_ptr<const SpeechTimeline> timeline;
    int sampleRate = 0;
    QString voice;    // its name
    QString language; // its language tag, "de", "en-gb"
};

// One speech output of the main window (the window holds two: `Voice` for the sound device,
// `Voice2` for the temporary WAV file), with the voices and values of a VoiceSource.
//
// Every operation clears lastError() first; one that fails returns false (or 0 / the empty
// text for a getter), leaves its value unchanged and records a number and a description in
// lastError(). Nothing is thrown.
class SpeechControl : public QObject, public VoiceSource
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SpeechControl() override = default;

    virtual qint32 CurrentVoice() = 0;
    virtual bool SetCurrentVoice(qint32 voice) = 0;
    virtual bool SelectVoice(qint32 voice) = 0;

    // A value outside the current voice's limits is clamped.
    virtual bool SetSpeed(qint32 value) = 0;
    virtual bool SetPitch(qint32 value) = 0;
    virtual bool SetVolume(qint32 value) = 0;
    virtual bool SetSecondVolume(qint32 value) = 0;

    // The list that rewrites later speaks as they are spoken (none: spoken as given). Word
    // positions stay those of the text handed to Speak.
    virtual bool SetPronunciationList(std::shared_ptr<const PronunciationList> list) = 0;

    // Returns at once; the text follows whatever this control is still speaking.
    virtual bool Speak(const QString &text) = 0;
    // The same with a text that may still be growing: speech starts on its first part, and
    // word positions count from the start of the whole.
    virtual bool Speak(std::shared_ptr<SpeechText> text) = 0;
    // The speech under way takes on these values, as later speaks do: the volume at once,
    // speed and pitch from the next sentence the listener has not begun to hear, with no gap
    // and nothing said twice. A file being written goes on as it was handed over.
    virtual bool ChangeSpeaking(qint32 speed, qint32 volume, qint32 pitch) = 0;
    // Pause holds the speech to the sound device; a file goes on being written (after the
    // speech of other controls that is not paused).
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;

    // A WAV path makes later speech go into that file; the empty text returns to the device.
    virtual bool SetOutputFile(const QString &path) = 0;
    // Files written from then on leave at least `bytes` free on their disk (0: no limit): a
    // rendering that would take more ends there, reported as a failure of its speak.
    virtual bool SetFileReserve(qint64 bytes) = 0;
    virtual QString OutputFile() = 0;

    // The speak last begun into a file (one that went on in a file already open not
    // counted); nothing before one, or from a control that keeps none. Complete once Busy()
    // reads 0.
    virtual FileSpeech LastFileSpeech() { return {}; }

    // A renderer with this control's voice and values as they are now; one without `speak`
    // from a control that has none.
    virtual TextRenderer RendererNow() { return {}; }

    // Non-zero while anything handed to Speak is still being synthesized, played or written.
    // A failure in the background that ended the last speak, or one it followed into the same
    // output with no rest or Stop between, is reported by every call until the next speak
    // that starts afresh or Stop: an older failure belongs to its own speak.
    virtual qint32 Busy() = 0;

    const ErrorRecord &lastError() const { return m_lastError; }
    bool failed() const override { return m_lastError.Number != 0; }

Q_SIGNALS:
    // Raised on the GUI thread when playback reaches a word. `byteOffset` is twice the word's
    // UTF-16 offset in the text handed to Speak; `speak` numbers that Speak among those this
    // control accepted, from 1. The second parameter is unused (0).
    void WordPosition(qint32 speak, qint32 unused, qint32 byteOffset);
    // Raised on the GUI thread when speech of speak number `speak` failed in the background:
    // the sound server went away or never answered, a voice did not load, a file could not be
    // written or reached its size limit (that speak and those queued behind it on the same
    // output end there), or the pronunciation list grew a piece too long (it is spoken as
    // corrected so far).
    void SpeechFailed(qint32 speak, qint32 number, const QString &description);
    // Raised on the GUI thread when a timed part of speak number `speak` (the part at place
    // `cue` of its text's timing) ran `overMs` milliseconds into the next one even when spoken
    // at the fastest allowed.
    void CueRanOver(qint32 speak, qint32 cue, qint64 overMs);

protected:
    void clearError() { m_lastError.clear(); }
    void setError(qint32 number, const QString &description)
    {
        m_lastError.set(number, description);
    }

private:
    ErrorRecord m_lastError;
};
