#pragma once

#include "errors/ErrorRecord.h"
#include "program/ProgramFolder.h"
#include "text/Pronunciation.h"

#include <deque>
#include <optional>
#include <QString>
#include <vector>

class Settings;
class SpeechControl;

// What one Speak hands over: the text as taken from the document, where it starts there, and
// the voice and slider values at that moment.
struct SpeakRequest {
    QString text; // line breaks as CR LF
    qsizetype documentStart = 0;
    qint32 voice = 0;
    qint32 speed = 0;
    qint32 volume = 0;
    qint32 pitch = 0;
};

// The speaking of the main window over its two controls: `voice` speaks to the sound device,
// `voice2` renders the same speech into a temporary WAV file. Runs the speaking pipeline,
// numbers the temporary files, keeps pause and stop, and finds each spoken word in the
// document, also while several speaks are queued.
class SpeakingSession
{
public:
    SpeakingSession(SpeechControl &voice, SpeechControl &voice2, Settings &settings,
                    const ProgramFolder &folder);

    // Makes `voice` current on both controls (and selected on the second).
    void SelectVoice(qint32 voice);

    // The speaking pipeline. Every step runs even when one before it failed; the last failure
    // is returned, for the error report.
    ErrorRecord SpeakText(const SpeakRequest &request);
    // Toggles pause and resume; true when speech is paused afterwards.
    bool Pause();
    void StopSpeech();
    // 1 while speech is paused by Pause, else 0.
    qint32 IsPaused() const { return m_isPaused; }

    // The selection in the document, in text-box positions (a line break counting one), of the
    // word that a word-position event of speak number `speak` reports; nothing for an event of
    // a speak this session did not make. Positions past the document's end
    // (`documentLength`) are cut to it.
    std::optional<DocumentSelection> WordInDocument(qint32 speak, qint32 byteOffset,
                                                    qsizetype documentLength);

    // The length of the text last handed to the controls and the speed it went with: how much
    // there is to render, for an export's progress.
    qsizetype LastSpokenLength() const { return m_lastSpokenLength; }
    qint32 LastSpokenSpeed() const { return m_lastSpokenSpeed; }

    // Temporary WAV files: the number in the name of voice2's current file, a new one drawn,
    // and all of them deleted (at start and at close).
    qint32 TempWaveNumber() const { return m_tempWaveNumber; }
    void SetSecondVoiceControlFilename();
    void DeleteAllWaveFiles();

private:
    // What one speak handed to `voice`, to find its words in the document.
    struct Spoken {
        qint32 speak = 0;
        QString source;
        qsizetype documentStart = 0;
        std::vector<qsizetype> lineBreaks; // offsets of CR LF in `source`
        CorrectedText corrected;
    };

    SpeechControl &m_voice;
    SpeechControl &m_voice2;
    Settings &m_settings;
    ProgramFolder m_folder;
    qint32 m_isPaused = 0;
    qint32 m_tempWaveNumber = 0;
    // Speaks accepted by `voice`: the number a word event carries.
    qint32 m_speaks = 0;
    qsizetype m_lastSpokenLength = 0;
    qint32 m_lastSpokenSpeed = 0;
    // Speaks whose words may still come, oldest first.
    std::deque<Spoken> m_spoken;
};
