#pragma once

#include "engine/SpeechText.h"
#include "errors/ErrorRecord.h"
#include "program/ProgramFolder.h"
#include "speaking/DocumentFeed.h"
#include "speaking/SpokenTextMap.h"
#include "speaking/TempWaveFiles.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QPointer>
#include <QString>

class QTextDocument;
class Settings;
class SpeechControl;
class SpeechText;

// What one Speak hands over: the text, where it starts in the document, and the voice and
// slider values at that moment. The text is either given whole, or taken from `document`
// (text-box positions `documentStart` to `documentEnd`) a part at a time, so that a long
// document starts speaking at once and the window is never held up for long.
struct SpeakRequest {
    QString text; // line breaks as CR LF
    const QTextDocument *document = nullptr;
    qsizetype documentStart = 0;
    qsizetype documentEnd = 0;
    // Times of parts of a document's text (offsets in the text as handed over, CR LF line
    // breaks): the sound device places each at its time; the text is taken all at once.
    SpeechTiming timing = {};
    qint32 voice = 0;
    qint32 speed = 0;
    qint32 volume = 0;
    qint32 pitch = 0;
};

// The speaking of the main window over its two controls: `voice` speaks to the sound device,
// `voice2` renders the same speech into a temporary WAV file. Runs the speaking pipeline,
// numbers the temporary files, keeps pause, stop and the sentence skip, finds each spoken word
// in the document through the map of its speak (also while several speaks are queued and
// while the document is edited), and says which failures in the background to report. The
// text of a document is taken a part at a time by a DocumentFeed.
class SpeakingSession
{
public:
    // `clock` gives milliseconds of a steady clock (a real one when not given).
    SpeakingSession(SpeechControl &voice, SpeechControl &voice2, Settings &settings,
                    const ProgramFolder &folder, std::function<qint64()> clock = {});
    ~SpeakingSession();
    SpeakingSession(const SpeakingSession &) = delete;
    SpeakingSession &operator=(const SpeakingSession &) = delete;

    // Makes `voice` current on both controls (and selected on the second).
    void SelectVoice(qint32 voice);

    // The speaking pipeline. Every step runs even when one before it failed; the last failure
    // is returned, for the error report. The pronunciation list is read here and handed to
    // both controls, which rewrite the text piece by piece as they speak it.
    ErrorRecord SpeakText(const SpeakRequest &request);
    // Says `request.text` at once on the sound device alone, as it stands (no pronunciation
    // list), with the request's voice and values: what is heard makes way, the rendering into
    // the temporary file goes on. Its words mark nothing in the document.
    ErrorRecord Listen(const SpeakRequest &request);
    // True while the text of the last Speak is still being taken from the document.
    bool TakingText() const { return m_feed.running(); }
    // Toggles pause and resume; true when speech is paused afterwards.
    bool Pause();
    // Stops both controls and ends a pause.
    void StopSpeech();
    // The sliders moved: the speech being heard takes the values on (the rendering into the
    // temporary file goes on as it was handed over).
    void ChangeValues(qint32 speed, qint32 volume, qint32 pitch);
    // While `voice` speaks a Speak of the document: it goes on from the start of the next
    // sentence, or of the sentence being heard (of the one before when the first word of this
    // one was heard less than a second ago), within what that Speak took; Speaks queued behind
    // it follow it again. The temporary file keeps the whole Speak. False when there is
    // nothing to go to.
    bool NextSentence();
    bool PreviousSentence();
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

    // The length of the text last handed to the controls and the speed it went with: how much
    // there is to render, for an export's progress.
    qsizetype LastSpokenLength() const { return m_lastSpokenLength; }
    qint32 LastSpokenSpeed() const { return m_lastSpokenSpeed; }

    // Temporary WAV files, in a folder of this session's own (TempWaveStore): the number in
    // the name of voice2's current file and its path, a new one drawn, and all of them deleted
    // with those of copies no longer running (at start and at close). Only the current file is
    // ever read, so drawing a new one stops the rendering into the one before and deletes it.
    qint32 TempWaveNumber() const { return m_tempWaveNumber; }
    QString TempWavePath() const { return m_tempWavePath; }
    void SetSecondVoiceControlFilename();
    void DeleteAllWaveFiles();

private:
    // What one speak handed to `voice`: its text, to hand it over again behind a skip, and its
    // map, to find its words in the document; for a Speak of the document, where it stands
    // there and what of it was heard, for the sentence skip.
    struct Spoken {
        qint32 speak = 0;
        std::shared_ptr<SpokenTextMap> map;
        std::shared_ptr<SpeechText> text;
        bool ofDocument = false;
        qsizetype start = 0; // of the Speak, in document positions
        qsizetype end = 0;
        qsizetype from = 0;             // where `voice` began it, after a skip too
        std::optional<qsizetype> heard; // the start of the word heard last
        // The sentence of that word, and when its first word was heard.
        qsizetype sentenceStart = -1;
        qsizetype sentenceEnd = -1;
        qint64 sentenceHeardAt = 0;
    };
    // Which speak of each control one Speak was, and whether a failure of it was reported.
    struct Issued {
        qint32 voiceSpeak = 0;
        qint32 voice2Speak = 0;
        bool reported = false;
    };

    // Draws a new temporary file (`create`: made new and empty) and points voice2 at it;
    // returns the file before when it is now to be deleted.
    QString drawTempWaveFile(bool create);
    void heardWord(Spoken &spoken, qsizetype position);
    // The Speak of the document being heard: the oldest of `voice` whose words may still come.
    Spoken *heardSpeak();
    bool skipTo(qsizetype position);
    void noteIssued(const Issued &issued);

    SpeechControl &m_voice;
    SpeechControl &m_voice2;
    Settings &m_settings;
    ProgramFolder m_folder;
    qint32 m_isPaused = 0;
    TempWaveStore m_tempFiles;
    qint32 m_tempWaveNumber = 0;
    QString m_tempWavePath;
    // Speaks accepted by each control: the numbers its events carry.
    qint32 m_speaks = 0;
    qint32 m_speaks2 = 0;
    qsizetype m_lastSpokenLength = 0;
    qint32 m_lastSpokenSpeed = 0;
    // Speaks of `voice` whose words may still come, oldest first.
    std::deque<Spoken> m_spoken;
    // The latest Speaks, oldest first.
    std::deque<Issued> m_issued;
    DocumentFeed m_feed;
    QPointer<const QTextDocument> m_document;
    std::function<qint64()> m_clock;
};
