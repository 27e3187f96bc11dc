#include "speaking/SpeakingSession.h"

#include "engine/SpeechControl.h"
#include "engine/SpeechText.h"
#include "settings/Settings.h"
#include "speaking/DocumentSentences.h"
#include "speaking/TempWaveFiles.h"
#include "text/Pronunciation.h"
#include "text/PronunciationFiles.h"

#include <algorithm>
#include <chrono>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace
{

// Back within this of a sentence's first word goes back to the sentence before.
constexpr qint64 kBackToPreviousMs = 1000;
// Temporary files are numbered from 0 to 9999.
constexpr qint32 kNumbers = 10000;

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

SpeakingSession::SpeakingSession(SpeechControl &voice, SpeechControl &voice2, Settings &settings,
                                 const ProgramFolder &folder, std::function<qint64()> clock)
    : m_voice(voice), m_voice2(voice2), m_settings(settings), m_folder(folder),
      m_clock(clock ? std::move(clock) : steadyMilliseconds)
{
}

SpeakingSession::~SpeakingSession() = default;

void SpeakingSession::SelectVoice(qint32 voice)
{
    // Each step stands on its own: a failing one is skipped and nothing is recorded.
    m_voice.SetCurrentVoice(voice);
    m_voice2.SetCurrentVoice(voice);
    m_voice2.SelectVoice(voice);
}

ErrorRecord SpeakingSession::SpeakText(const SpeakRequest &request)
{
    ErrorRecord error;
    const auto recordFailure = [&error](const SpeechControl &control) {
        if (control.failed())
            error = control.lastError();
    };
    const auto put = [&](SpeechControl &control, bool (SpeechControl::*op)(qint32), qint32 value) {
        (control.*op)(value);
        recordFailure(control);
    };

    const QString previousTempFile = drawTempWaveFile(true);

    put(m_voice, &SpeechControl::SetCurrentVoice, request.voice);
    put(m_voice2, &SpeechControl::SetCurrentVoice, request.voice);

    put(m_voice, &SpeechControl::SetSpeed, request.speed);
    put(m_voice2, &SpeechControl::SetSpeed, request.speed);

    // The second control plays on no device, so "silence the second output" has nothing to
    // silence: its file is always the speech as heard, never a silent one.
    for (SpeechControl *control : {&m_voice, &m_voice2}) {
        put(*control, &SpeechControl::SetVolume, request.volume);
        put(*control, &SpeechControl::SetSecondVolume, request.volume);
    }

    put(m_voice, &SpeechControl::SetPitch, request.pitch);
    put(m_voice2, &SpeechControl::SetPitch, request.pitch);

    // The list is read on every speak; the controls rewrite the text with it piece by piece
    // as they speak, so a long text is not rewritten here in one go.
    std::shared_ptr<const PronunciationList> list;
    if (m_settings.correctSpeech())
        list = PronunciationList::fromFolder(PronunciationListPlace::of(m_folder).folder(), error);
    m_voice.SetPronunciationList(list);
    recordFailure(m_voice);
    m_voice2.SetPronunciationList(list);
    recordFailure(m_voice2);

    // A Speak before the text of the last one was all taken: that one is completed first.
    m_feed.takeRest();
    auto text = std::make_shared<SpeechText>();
    auto map = std::make_shared<SpokenTextMap>();
    text->setTiming(request.timing);
    if (request.document) {
        text->setDocumentStart(request.documentStart);
        // The first part before the speak, so that it starts at once; the rest from the
        // event loop. Timed parts are spoken whole, so they come whole.
        m_feed.start(text, *request.document, request.documentStart, request.documentEnd, map,
                     !request.timing.empty());
    } else {
        map->add(request.documentStart, request.text);
        text->append(request.text);
        text->finish();
    }
    // For the export's estimate of the rendering's length, before the list rewrote it.
    m_lastSpokenLength = request.document
                             ? std::max<qsizetype>(0, request.documentEnd - request.documentStart)
                             : request.text.size();
    m_lastSpokenSpeed = request.speed;

    // Speech already in progress goes on; the new text follows it.
    Issued issued;
    m_document = request.document;
    if (m_voice.Speak(text)) {
        issued.voiceSpeak = ++m_speaks;
        Spoken spoken;
        spoken.speak = issued.voiceSpeak;
        spoken.map = std::move(map);
        spoken.text = text;
        spoken.ofDocument = request.document != nullptr;
        spoken.start = spoken.from = request.documentStart;
        spoken.end = std::max(request.documentStart, request.documentEnd);
        m_spoken.push_back(std::move(spoken));
    }
    recordFailure(m_voice);
    // The rendering into the temporary file before stops here, once the speech has started:
    // the new one starts afresh, also in a file of the same name. Stopping ends the control's
    // pause; a pause of the user's holds the new rendering as it holds the speech.
    m_voice2.Stop();
    if (m_isPaused != 0)
        m_voice2.Pause();
    if (m_voice2.Speak(text))
        issued.voice2Speak = ++m_speaks2;
    recordFailure(m_voice2);
    noteIssued(issued);
    // Deleting a long rendering takes a moment: after the speech has started.
    if (!previousTempFile.isEmpty())
        QFile::remove(previousTempFile);
    return error;
}

ErrorRecord SpeakingSession::Listen(const SpeakRequest &request)
{
    ErrorRecord error;
    const auto check = [this, &error] {
        if (m_voice.failed())
            error = m_voice.lastError();
    };
    m_voice.Stop();
    // Stopping ended the pause of the speech; the rendering's pause ends with it.
    if (m_isPaused != 0) {
        m_voice2.Resume();
        m_isPaused = 0;
    }
    m_spoken.clear(); // no word of what was stopped marks the document
    m_voice.SetCurrentVoice(request.voice);
    check();
    m_voice.SetSpeed(request.speed);
    check();
    m_voice.SetVolume(request.volume);
    check();
    m_voice.SetSecondVolume(request.volume);
    check();
    m_voice.SetPitch(request.pitch);
    check();
    m_voice.SetPronunciationList(nullptr);
    check();
    // Counted like every speak of the control, so that later word events keep their owners.
    if (m_voice.Speak(request.text))
        ++m_speaks;
    check();
    return error;
}

void SpeakingSession::noteIssued(const Issued &issued)
{
    m_issued.push_back(issued);
    // Failures come while a speak is heard; a few hundred speaks back is plenty.
    if (m_issued.size() > 256)
        m_issued.pop_front();
}

bool SpeakingSession::Pause()
{
    if (m_isPaused == 0) {
        m_isPaused = 1;
        m_voice.Pause();
        m_voice2.Pause();
    } else {
        m_isPaused = 0;
        m_voice.Resume();
        m_voice2.Resume();
    }
    return m_isPaused != 0;
}

void SpeakingSession::StopSpeech()
{
    m_feed.stop();
    m_voice.Stop();
    m_voice2.Stop();
    // Nothing is left to resume, and no word of what was stopped comes.
    m_isPaused = 0;
    m_spoken.clear();
}

void SpeakingSession::ChangeValues(qint32 speed, qint32 volume, qint32 pitch)
{
    // Idle controls get their values with the next Speak.
    if (m_voice.Busy() != 0)
        m_voice.ChangeSpeaking(speed, volume, pitch);
}

SpeakingSession::Spoken *SpeakingSession::heardSpeak()
{
    if (m_spoken.empty() || !m_spoken.front().ofDocument || !m_document || m_voice.Busy() == 0)
        return nullptr;
    return &m_spoken.front();
}

bool SpeakingSession::NextSentence()
{
    const Spoken *heard = heardSpeak();
    if (!heard)
        return false;
    const qsizetype at = heard->heard.value_or(heard->from);
    const auto next = DocumentSentences::next(*m_document, at);
    return next && skipTo(*next);
}

bool SpeakingSession::PreviousSentence()
{
    const Spoken *heard = heardSpeak();
    if (!heard)
        return false;
    if (!heard->heard)
        return skipTo(heard->from); // nothing heard yet: from its start again
    qsizetype target = DocumentSentences::start(*m_document, *heard->heard);
    if (target == heard->sentenceStart && m_clock() - heard->sentenceHeardAt < kBackToPreviousMs)
        target = DocumentSentences::previous(*m_document, target);
    return skipTo(std::max(target, heard->start));
}

bool SpeakingSession::skipTo(qsizetype position)
{
    Spoken skipped = m_spoken.front();
    if (position >= skipped.end)
        return false;
    // The texts are completed first: the temporary file renders all of them.
    m_feed.takeRest();
    m_voice.Stop();
    // The Speaks queued behind the one being heard follow it again, from their starts.
    std::deque<Spoken> queued(std::next(m_spoken.begin()), m_spoken.end());
    m_spoken.clear();
    skipped.text = std::make_shared<SpeechText>();
    skipped.map = std::make_shared<SpokenTextMap>();
    m_feed.start(skipped.text, *m_document, position, skipped.end, skipped.map);
    skipped.from = position;
    skipped.heard.reset();
    skipped.sentenceStart = skipped.sentenceEnd = -1;
    queued.push_front(std::move(skipped));
    bool skippedOn = false;
    for (Spoken &spoken : queued) {
        if (!m_voice.Speak(spoken.text))
            continue;
        spoken.speak = ++m_speaks;
        noteIssued({spoken.speak, 0, false});
        skippedOn = skippedOn || spoken.from == position;
        m_spoken.push_back(std::move(spoken));
    }
    // A paused speech stays paused at its new place.
    if (m_isPaused != 0)
        m_voice.Pause();
    return skippedOn;
}

void SpeakingSession::heardWord(Spoken &spoken, qsizetype position)
{
    if (!spoken.ofDocument || !m_document)
        return;
    spoken.heard = position;
    if (position >= spoken.sentenceStart && position < spoken.sentenceEnd)
        return;
    // A new sentence begins to be heard.
    spoken.sentenceStart = DocumentSentences::start(*m_document, position);
    spoken.sentenceEnd = DocumentSentences::next(*m_document, position).value_or(spoken.end + 1);
    spoken.sentenceHeardAt = m_clock();
}

std::optional<DocumentSelection> SpeakingSession::WordInDocument(qint32 speak, qint32 byteOffset,
                                                                 qsizetype documentLength)
{
    // Words come in the order of the speaks: an earlier speak has no more to come.
    while (!m_spoken.empty() && m_spoken.front().speak < speak)
        m_spoken.pop_front();
    if (m_spoken.empty() || m_spoken.front().speak != speak)
        return std::nullopt;
    const auto word = m_spoken.front().map->word(WordEventOffset(byteOffset), documentLength);
    if (word)
        heardWord(m_spoken.front(), word->start);
    return word;
}

void SpeakingSession::DocumentEdited(qsizetype position, qsizetype removed, qsizetype added)
{
    const DocumentEdit edit{position, removed, added};
    m_feed.edited(edit);
    for (Spoken &spoken : m_spoken) {
        spoken.map->edited(edit);
        for (qsizetype *at :
             {&spoken.start, &spoken.end, &spoken.from, &spoken.sentenceStart, &spoken.sentenceEnd})
            *at = edit.moved(*at);
        if (spoken.heard)
            spoken.heard = edit.moved(*spoken.heard);
    }
}

void SpeakingSession::DocumentReplaced()
{
    m_feed.stop();
    m_spoken.clear();
}

std::optional<ErrorRecord> SpeakingSession::BackgroundFailure(const SpeechControl &control,
                                                              qint32 speak,
                                                              const ErrorRecord &error)
{
    for (Issued &issued : m_issued) {
        const qint32 number = &control == &m_voice ? issued.voiceSpeak : issued.voice2Speak;
        if (number != speak)
            continue;
        if (issued.reported)
            return std::nullopt;
        issued.reported = true;
        return error;
    }
    // Not a speak of this session's making: reported all the same.
    return error;
}

QString SpeakingSession::drawTempWaveFile(bool create)
{
    // Errors of this step are ignored. A file to render into is made anew, never one that is
    // there: the next free number where the drawn one is taken (a Speak within the same
    // second).
    const qint32 drawn = RandomInRange(0, kNumbers - 1);
    m_tempWaveNumber = create ? m_tempFiles.create(drawn).value_or(drawn) : drawn;
    const QString path = m_tempFiles.fileName(m_tempWaveNumber);
    // A huge document may not fill the disk: the rendering ends short of it, with a report.
    m_voice2.SetFileReserve(TempWaveReserve(QFileInfo(path).path()));
    m_voice2.SetOutputFile(path);
    QString previous;
    if (m_tempWavePath != path)
        previous = m_tempWavePath;
    m_tempWavePath = path;
    return previous;
}

void SpeakingSession::SetSecondVoiceControlFilename()
{
    // The rendering into the file before stops, so that a new one starts afresh also when the
    // same number comes again.
    m_voice2.Stop();
    if (m_isPaused != 0)
        m_voice2.Pause();
    // Only named: the file is there once a Speak renders into it.
    const QString previous = drawTempWaveFile(false);
    if (!previous.isEmpty())
        QFile::remove(previous);
}

void SpeakingSession::DeleteAllWaveFiles()
{
    m_tempFiles.deleteFiles();
}
