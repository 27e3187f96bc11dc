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
// numbers the temporary files, keeps pause and stop, finds each spoken word in the document,
// also while several speaks are queued and while the document is edited, and says which
// failures in the background to report.
class SpeakingSession
{
public:
    SpeakingSession(SpeechControl &voice, SpeechControl &voice2, Settings &settings,
                    const ProgramFolder &folder);

    // Makes `voice` current on both controls (and selected on the second).
    void SelectVoice(qint32 voice);

    // The speaking pipeline. Every step runs even when one before it failed; the last failure
    // is returned, for the error report. The pronunciation list is read here and handed to
    // both controls, which rewrite the text piece by piece as they speak it.
    ErrorRecord SpeakText(const SpeakRequest &request);
    // Toggles pause and resume; true when speech is paused afterwards.
    bool Pause();
    // Stops both controls and ends a pause.
    void StopSpeech();
    // 1 while speech is paused by Pause, else 0.
    qint32 IsPaused() const { return m_isPaused; }

    // The selection in the document, in text-box positions (a line break counting one), of the
    // word that a word-position event of speak number `speak` reports; nothing for an event of
    // a speak this session did not make. Positions past the document's end
    // (`documentLength`) are cut to it.
    std::optional<DocumentSelection> WordInDocument(qint32 speak, qint32 byteOffset,
                                                    qsizetype documentLength);
    // The document changed at `position` (text-box positions): words of earlier speaks after
    // it move with it, and those whose text was changed are no longer marked.
    void DocumentEdited(qsizetype position, qsizetype removed, qsizetype added);
    // The document's whole text was replaced: no earlier speak is marked any more.
    void DocumentReplaced();

    // A failure that `control` signalled for its speak number `speak`: the record to report,
    // or nothing when the same Speak already had one reported.
    std::optional<ErrorRecord> BackgroundFailure(const SpeechControl &control, qint32 speak,
                                                 const ErrorRecord &error);

    // Temporary WAV files: the number in the name of voice2's current file, a new one drawn,
    // and all of them deleted (at start and at close). Only the current file is ever read, so
    // drawing a new one stops the rendering into the one before and deletes it.
    qint32 TempWaveNumber() const { return m_tempWaveNumber; }
    void SetSecondVoiceControlFilename();
    void DeleteAllWaveFiles();

private:
    struct Edit {
        qsizetype position;
        qsizetype removed;
        qsizetype added;
    };
    // What one speak handed to `voice`, to find its words in the document.
    struct Spoken {
        qint32 speak = 0;
        CorrectedText source; // as taken from the document, positions as spoken
        qsizetype documentStart = 0;
        // Line breaks (CR LF) in `source` before `countedTo`: the words of a speak come in
        // order, so each count goes on from the last.
        qsizetype countedTo = 0;
        qsizetype breaksBefore = 0;
        // Changes of the document since the speak, oldest first.
        std::vector<Edit> edits;
    };
    // Which speak of each control one Speak was, and whether a failure of it was reported.
    struct Issued {
        qint32 voiceSpeak = 0;
        qint32 voice2Speak = 0;
        bool reported = false;
    };
    static qsizetype toDocument(Spoken &spoken, qsizetype offset);

    SpeechControl &m_voice;
    SpeechControl &m_voice2;
    Settings &m_settings;
    ProgramFolder m_folder;
    qint32 m_isPaused = 0;
    qint32 m_tempWaveNumber = 0;
    QString m_tempWavePath;
    // Speaks accepted by each control: the numbers its events carry.
    qint32 m_speaks = 0;
    qint32 m_speaks2 = 0;
    // Speaks whose words may still come, oldest first.
    std::deque<Spoken> m_spoken;
    // The latest Speaks, oldest first.
    std::deque<Issued> m_issued;
};
