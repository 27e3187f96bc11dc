#pragma once

#include "engine/SpeechControl.h"
#include "engine/SpeechEngine.h"

#include <QAudio>
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QAudioSink;

// The sink's pull source: reads the channel's device stream.
class SpeechAudioSource : public QIODevice
{
    Q_OBJECT
public:
    SpeechAudioSource(SpeechEngine *engine, SpeechChannel *channel, QObject *parent);
    bool isSequential() const override { return true; }
    // Observes every hand-over to the sink: bytes read and the stream's total afterwards.
    std::function<void(qint64 bytes, qint64 consumedSamples)> observer;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SpeechEngine *m_engine;
    SpeechChannel *m_channel;
};

// The speech control over eSpeak NG. Each control keeps its own voice, speed, pitch, volume
// and output file; speech runs on the shared engine's worker, sound goes through a QAudioSink
// on the default output.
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

    bool Speak(const QString &text) override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;

    bool SetOutputFile(const QString &path) override;
    QString OutputFile() override;
    qint32 Busy() override;

    SpeechEngine &engine() const { return *m_engine; }
    // Lets tests and benchmarks see each hand-over of samples to the sound device.
    void setConsumeObserver(std::function<void(qint64 bytes, qint64 consumedSamples)> observer);
    // Samples synthesized for the device and not yet taken by the sink.
    qint64 bufferedSamples() const;
    // The stream sample at which the word last raised begins.
    qint64 lastWordSample() const { return m_lastWordSample; }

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
    bool checkVoice(qint32 voice);
    bool checkEngine();
    bool ensureSink();
    void onWake();
    void onTick();
    void onSinkState(QAudio::State state);
    bool devicePlaybackPending();
    void endDevicePlayback(const QString &failure);

    std::shared_ptr<SpeechEngine> m_engine;
    std::shared_ptr<SpeechChannel> m_channel;
    qint32 m_voice = 1;
    qint32 m_speed = kDefaultSpeed;
    qint32 m_pitch = kDefaultPitch;
    qint32 m_volume = kDefaultVolume;
    qint32 m_secondVolume = kDefaultVolume;
    QString m_outputFile;
    bool m_paused = false;
    qint32 m_speaks = 0;

    QAudioSink *m_sink = nullptr;
    QAudioDevice m_sinkDevice;
    SpeechAudioSource *m_source = nullptr;
    QTimer m_tick;
    qint64 m_lastWordSample = -1;
    // Counts stops, so that words already taken are not raised after one.
    quint64 m_stops = 0;
    // Stall guard: when playback was last seen to move.
    qint64 m_lastConsumed = -1;
    QElapsedTimer m_sinceProgress;
};
