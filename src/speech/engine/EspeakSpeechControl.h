#pragma once

#include "engine/SpeechControl.h"
#include "engine/SpeechEngine.h"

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

    qint32 VoiceCount() override;
    QString VoiceName(qint32 voice) override;
    qint32 VoiceGender(qint32 voice) override;
    qint32 VoiceLanguage(qint32 voice) override;
    qint32 CurrentVoice() override;
    bool SetCurrentVoice(qint32 voice) override;
    bool SelectVoice(qint32 voice) override;

    qint32 Speed() override { return get(m_speed); }
    qint32 MinSpeed() override { return get(kMinSpeed); }
    qint32 MaxSpeed() override { return get(kMaxSpeed); }
    bool SetSpeed(qint32 value) override;
    qint32 Pitch() override { return get(m_pitch); }
    qint32 MinPitch() override { return get(kMinPitch); }
    qint32 MaxPitch() override { return get(kMaxPitch); }
    bool SetPitch(qint32 value) override;
    qint32 Volume() override { return get(m_volume); }
    qint32 MinVolume() override { return get(kMinVolume); }
    qint32 MaxVolume() override { return get(kMaxVolume); }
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
    QString OutputFile() override;
    qint32 Busy() override;
    FileSpeech LastFileSpeech() override { return m_fileSpeech; }
    TextRenderer RendererNow() override;

    SpeechEngine &engine() const { return *m_engine; }
    // What a Speak of `text` hands to the engine now: the current voice, values and
    // pronunciation list; nothing (and lastError()) when the voice is not there.
    std::shared_ptr<SpeechJob> makeJob(std::shared_ptr<SpeechText> text);
    // Lets benchmarks see each hand-over of samples to the sound server. Called on the
    // output's own thread.
    void setConsumeObserver(std::function<void(qint64 bytes, qint64 consumedSamples)> observer);
    // Samples synthesized for the device and not yet taken by the sound server.
    qint64 bufferedSamples() const;
    // Samples of the device stream the listener has heard.
    qint64 heardSamples();

    // eSpeak NG's ranges; speed stays below the point where its speed-up breaks the word
    // positions.
    static constexpr qint32 kMinSpeed = 80, kMaxSpeed = 449, kDefaultSpeed = 175;
    static constexpr qint32 kMinPitch = 0, kMaxPitch = 99, kDefaultPitch = 50;
    static constexpr qint32 kMinVolume = 0, kMaxVolume = 200, kDefaultVolume = 100;

private:
    qint32 get(qint32 value)
    {
        clearError();
        return value;
    }
    // Mono output: the two volumes are the two channels' gains, mixed down.
    int gain() const { return (m_volume + m_secondVolume) * 4096 / 200; }
    bool checkVoice(qint32 voice);
    bool checkEngine();
    void onWake();
    void onTick();
    void onOutputFailed(bool everConnected, const QString &description);
    // Ends the speech, the file and the device stream alike, and a pause.
    void stopAll();
    void scheduleTick(qint64 heard);
    bool devicePlaybackPending();
    void emitFailures();
    // The speak whose sound is being heard or comes next.
    qint32 currentDeviceSpeak();

    std::shared_ptr<SpeechEngine> m_engine;
    std::shared_ptr<SpeechChannel> m_channel;
    qint32 m_voice = 1;
    qint32 m_speed = kDefaultSpeed;
    qint32 m_pitch = kDefaultPitch;
    qint32 m_volume = kDefaultVolume;
    qint32 m_secondVolume = kDefaultVolume;
    QString m_outputFile;
    FileSpeech m_fileSpeech;
    std::shared_ptr<const PronunciationList> m_pronunciation;
    bool m_paused = false;
    qint32 m_speaks = 0;
    qint32 m_deviceSpeak = 0; // the last speak queued for the device

    std::function<void(qint64, qint64)> m_consumeObserver;
    std::mutex m_observerMutex;
    // The output goes before the channel it pulls from.
    std::unique_ptr<PulseOutput> m_output;
    bool m_deviceActive = false;
    QTimer m_tick;
    // Counts stops, so that words already taken are not raised after one.
    quint64 m_stops = 0;
};
