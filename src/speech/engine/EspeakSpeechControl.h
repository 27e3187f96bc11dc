#pragma once

#include "engine/SpeechControl.h"
#include "engine/SpeechEngine.h"
#include "engine/SpeechVoice.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

class PulseOutput;

// The speech control over eSpeak NG. Each control keeps its own voice, speed, pitch, volume
// and output file; speech runs on the shared engine's worker, sound goes to the sound
// server's default output through a PulseOutput, which never holds up the GUI thread.
class EspeakSpeechControl : public SpeechControl
{
    Q_OBJECT
public:
    explicit EspeakSpeechControl(QObject *parent = nullptr);
    explicit EspeakSpeechControl(std::shared_ptr<SpeechEngine> engine, QObject *parent = nullptr);
    ~EspeakSpeechControl() override;

    qint32 VoiceCount() override { return relay(m_voice.VoiceCount()); }
    QString VoiceName(qint32 voice) override { return relay(m_voice.VoiceName(voice)); }
    qint32 VoiceGender(qint32 voice) override { return relay(m_voice.VoiceGender(voice)); }
    qint32 VoiceLanguage(qint32 voice) override { return relay(m_voice.VoiceLanguage(voice)); }
    QString VoiceLanguageTag(qint32 voice) override
    {
        return relay(m_voice.VoiceLanguageTag(voice));
    }
    qint32 CurrentVoice() override { return relay(m_voice.CurrentVoice()); }
    bool SetCurrentVoice(qint32 voice) override { return relay(m_voice.SetCurrentVoice(voice)); }
    // The voice is loaded on the worker with each job; selecting only makes it current.
    bool SelectVoice(qint32 voice) override { return SetCurrentVoice(voice); }

    qint32 Speed() override { return relay(m_voice.Speed()); }
    qint32 MinSpeed() override { return relay(m_voice.MinSpeed()); }
    qint32 MaxSpeed() override { return relay(m_voice.MaxSpeed()); }
    bool SetSpeed(qint32 value) override;
    qint32 Pitch() override { return relay(m_voice.Pitch()); }
    qint32 MinPitch() override { return relay(m_voice.MinPitch()); }
    qint32 MaxPitch() override { return relay(m_voice.MaxPitch()); }
    bool SetPitch(qint32 value) override;
    qint32 Volume() override { return relay(m_voice.Volume()); }
    qint32 MinVolume() override { return relay(m_voice.MinVolume()); }
    qint32 MaxVolume() override { return relay(m_voice.MaxVolume()); }
    bool SetVolume(qint32 value) override;
    bool SetSecondVolume(qint32 value) override;

    bool SetPronunciationList(std::shared_ptr<const PronunciationList> list) override;
    bool Speak(const QString &text) override;
    bool Speak(std::shared_ptr<SpeechText> text) override;
    bool ChangeSpeaking(qint32 speed, qint32 volume, qint32 pitch) override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;

    bool SetOutputFile(const QString &path) override;
    bool SetFileReserve(qint64 bytes) override;
    QString OutputFile() override;
    qint32 Busy() override;
    FileSpeech LastFileSpeech() override { return m_fileSpeech; }
    TextRenderer RendererNow() override;

    SpeechEngine &engine() const { return *m_engine; }
    // Lets benchmarks and tests see each hand-over of samples to the sound server (as handed
    // over, with their gain). Called on the output's own thread.
    void setConsumeObserver(
        std::function<void(const char *data, qint64 bytes, qint64 consumedSamples)> observer);
    // Samples synthesized for the device and not yet taken by the sound server.
    qint64 bufferedSamples() const;
    // Samples of the device stream the listener has heard.
    qint64 heardSamples();

private:
    // The voice's result, with its failure as this control's.
    template <typename T> T relay(T result)
    {
        if (m_voice.failed())
            setError(m_voice.lastError().Number, m_voice.lastError().Description);
        else
            clearError();
        return result;
    }
    void onWake();
    void onTick();
    void onOutputFailed(bool everConnected, const QString &description);
    // Ends the speech, the file and the device stream alike, and a pause.
    void stopAll();
    // The next speak begins a run of its own.
    void endRun();
    void scheduleTick(qint64 heard);
    bool devicePlaybackPending();
    void emitFailures();
    // The speak whose sound is being heard or comes next.
    qint32 currentDeviceSpeak();

    std::shared_ptr<SpeechEngine> m_engine;
    std::shared_ptr<SpeechChannel> m_channel;
    SpeechVoice m_voice;
    QString m_outputFile;
    qint64 m_fileReserve = 0;
    FileSpeech m_fileSpeech;
    bool m_paused = false;
    qint32 m_speaks = 0;
    qint32 m_deviceSpeak = 0; // the last speak queued for the device
    // The speaks that Busy() answers for: from the first one queued into the same output as
    // the last one without a rest or a stop between. A failure of an earlier speak is not
    // theirs.
    qint32 m_runStart = 1;
    QString m_runOutput;
    // The device went away and took the whole run with it.
    ErrorRecord m_runFailure;

    std::function<void(const char *, qint64, qint64)> m_consumeObserver;
    std::mutex m_observerMutex;
    // The output goes before the channel it pulls from.
    std::unique_ptr<PulseOutput> m_output;
    bool m_deviceActive = false;
    QTimer m_tick;
    // Counts stops, so that words already taken are not raised after one.
    quint64 m_stops = 0;
};
