#pragma once

#include "engine/SpeechControl.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A scripted SpeechControl: a list of voices with their limits, every call recorded in
// order ("SetSpeed(120)", "Speak(Hallo)", "VoiceCount()"), word positions emitted on request,
// Busy settable, and any operation made to fail by its name.
class FakeSpeechControl : public SpeechControl
{
    Q_OBJECT
public:
    struct Voice {
        QString name;
        qint32 gender = 2; // 2 male, 1 female
        qint32 language = 1031;
        qint32 minSpeed = 80, maxSpeed = 449, speed = 175;
        qint32 minPitch = 0, maxPitch = 99, pitch = 50;
        qint32 minVolume = 0, maxVolume = 200, volume = 100;
        // The language as a tag; "de" and "en-us" for the languages above when left empty.
        QString tag{};
    };

    explicit FakeSpeechControl(QList<Voice> voices = standardVoices(), QObject *parent = nullptr);

    // Three German and English voices of both sexes, with different limits.
    static QList<Voice> standardVoices();

    // Every call so far, oldest first; `takeCalls` empties the record.
    QStringList calls() const { return m_calls; }
    QStringList takeCalls();
    // The calls whose name (the part before "(") is `name`.
    QStringList callsNamed(const QString &name) const;

    // Makes every later call of `operation` (e.g. "SetSpeed") fail until cleared.
    void failOn(const QString &operation) { m_failing.insert(operation); }
    void clearFailures() { m_failing.clear(); }

    void setBusy(qint32 busy) { m_busy = busy; }
    // Raises WordPosition for the word at `utf16Offset` of the text of speak number `speak`
    // (the last one spoken when not given).
    void emitWord(qint32 utf16Offset, qint32 speak = 0)
    {
        Q_EMIT WordPosition(speak > 0 ? speak : qint32(m_texts.size()), 0, utf16Offset * 2);
    }

    QList<Voice> &voices() { return m_voices; }
    // What the voice says: each text handed to Speak as it stands now, rewritten by the
    // pronunciation list then set for the language of the voice then current, as a real
    // control rewrites it.
    QStringList spokenTexts() const;
    // The texts handed to Speak, also those still growing.
    const QList<std::shared_ptr<SpeechText>> &texts() const { return m_texts; }
    // Raises SpeechFailed for speak number `speak`.
    void emitFailure(qint32 speak, qint32 number, const QString &description)
    {
        Q_EMIT SpeechFailed(speak, number, description);
    }
    bool paused() const { return m_paused; }

    qint32 VoiceCount() override;
    QString VoiceName(qint32 voice) override;
    qint32 VoiceGender(qint32 voice) override;
    qint32 VoiceLanguage(qint32 voice) override;
    QString VoiceLanguageTag(qint32 voice) override;
    qint32 CurrentVoice() override;
    bool SetCurrentVoice(qint32 voice) override;
    bool SelectVoice(qint32 voice) override;
    qint32 Speed() override;
    qint32 MinSpeed() override;
    qint32 MaxSpeed() override;
    bool SetSpeed(qint32 value) override;
    qint32 Pitch() override;
    qint32 MinPitch() override;
    qint32 MaxPitch() override;
    bool SetPitch(qint32 value) override;
    qint32 Volume() override;
    qint32 MinVolume() override;
    qint32 MaxVolume() override;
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
    qint64 fileReserve() const { return m_fileReserve; }
    QString OutputFile() override;
    qint32 Busy() override;
    // A made-up voice: a tone as long as the text would take.
    TextRenderer RendererNow() override;
    // What a test says the control last rendered into a file.
    void setFileSpeech(FileSpeech speech) { m_fileSpeech = std::move(speech); }
    FileSpeech LastFileSpeech() override { return m_fileSpeech; }

    qint32 secondVolume() const { return m_secondVolume; }

private:
    // Records the call; false when it is set to fail (the error is then recorded).
    bool enter(const QString &operation, const QString &argument = {});
    Voice *current();
    Voice *voiceAt(qint32 number);
    static QString tagOf(const Voice *voice);

    QList<Voice> m_voices;
    qint32 m_current = 1;
    qint32 m_secondVolume = 100;
    qint32 m_busy = 0;
    bool m_paused = false;
    QString m_outputFile;
    qint64 m_fileReserve = 0;
    std::shared_ptr<const PronunciationList> m_pronunciation;
    QStringList m_calls;
    QList<std::shared_ptr<SpeechText>> m_texts;
    QList<std::shared_ptr<const PronunciationList>> m_lists;
    // The language of the voice each speak had, for the list's rules of one language.
    QStringList m_languages;
    QSet<QString> m_failing;
    FileSpeech m_fileSpeech;
};
