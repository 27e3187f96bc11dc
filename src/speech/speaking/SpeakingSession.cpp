#include "speaking/SpeakingSession.h"

#include "engine/SpeechControl.h"
#include "engine/SpeechText.h"
#include "settings/Settings.h"
#include "speaking/DocumentSentences.h"
#include "speaking/TempWaveFiles.h"
#include "text/Pronunciation.h"

#include <algorithm>
#include <chrono>
#include <QFile>
#include <QTextDocument>

namespace
{

// Back within this of a sentence's first word goes back to the sentence before.
constexpr qint64 kBackToPreviousMs = 1000;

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

    const QString previousTempFile = drawTempWaveFile();

    put(m_voice, &SpeechControl::SetCurrentVoice, request.voice);
    put(m_voice2, &SpeechControl::SetCurrentVoice, request.voice);

    put(m_voice, &SpeechControl::SetSpeed, request.speed);
    put(m_voice2, &SpeechControl::SetSpeed, request.speed);

    put(m_voice, &SpeechControl::SetVolume, request.volume);
    put(m_voice, &SpeechControl::SetSecondVolume, request.volume);
    const qint32 secondVolume = m_settings.hideSecondWavData() ? 0 : request.volume;
    put(m_voice2, &SpeechControl::SetVolume, secondVolume);
    put(m_voice2, &SpeechControl::SetSecondVolume, secondVolume);

    put(m_voice, &SpeechControl::SetPitch, request.pitch);
    put(m_voice2, &SpeechControl::SetPitch, request.pitch);

    // The list is read on every speak; the controls rewrite the text with it piece by piece
    // as they speak, so a long text is not rewritten here in one go.
    std::shared_ptr<const PronunciationList> list;
    if (m_settings.correctSpeech())
        list = PronunciationList::fromFile(PronunciationListPath(m_folder), error);
    m_voice.SetPronunciationList(list);
    recordFailure(m_voice);
    m_voice2.SetPronunciationList(list);
    recordFailure(m_voice2);

    // A Speak before the text of the last one was all taken: that one is completed first.
    m_feed.takeRest();
    auto text = std::make_shared<SpeechText>();
    auto map = std::make_shared<SpokenTextMap>();
    if (request.document) {
        // The first part before the speak, so that it starts at once; the rest from the
        // event loop.
        m_feed.start(text, *request.document, request.documentStart, request.documentEnd, map);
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
    if (m_voice.Speak(text)) {
        issued.voiceSpeak = ++m_speaks;
        m_spoken.push_back({issued.voiceSpeak, std::move(map)});
    }
    m_current = Current();
    m_document = request.document;
    if (request.document && issued.voiceSpeak != 0) {
        m_current.speak = issued.voiceSpeak;
        m_current.start = m_current.from = request.documentStart;
        m_current.end = std::max(request.documentStart, request.documentEnd);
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
    // Nothing is left to resume.
    m_isPaused = 0;
    m_current = Current();
}

void SpeakingSession::ChangeValues(qint32 speed, qint32 volume, qint32 pitch)
{
    // Idle controls get their values with the next Speak.
    if (m_voice.Busy() != 0)
        m_voice.ChangeSpeaking(speed, volume, pitch);
}

bool SpeakingSession::NextSentence()
{
    if (m_current.speak == 0 || !m_document || m_voice.Busy() == 0)
        return false;
    const qsizetype at = m_current.heard.value_or(m_current.from);
    const auto next = DocumentSentences::next(*m_document, at);
    return next && skipTo(*next);
}

bool SpeakingSession::PreviousSentence()
{
    if (m_current.speak == 0 || !m_document || m_voice.Busy() == 0)
        return false;
    if (!m_current.heard)
        return skipTo(m_current.from); // nothing heard yet: from its start again
    qsizetype target = DocumentSentences::start(*m_document, *m_current.heard);
    if (target == m_current.sentenceStart &&
        m_clock() - m_current.sentenceHeardAt < kBackToPreviousMs)
        target = DocumentSentences::previous(*m_document, target);
    return skipTo(std::max(target, m_current.start));
}

bool SpeakingSession::skipTo(qsizetype position)
{
    if (position >= m_current.end)
        return false;
    // The text of the Speak is completed first: the temporary file renders all of it.
    m_feed.takeRest();
    m_voice.Stop();
    auto text = std::make_shared<SpeechText>();
    auto map = std::make_shared<SpokenTextMap>();
    m_feed.start(text, *m_document, position, m_current.end, map);
    const Current skipped = m_current;
    m_current = Current();
    if (m_voice.Speak(text)) {
        const qint32 speak = ++m_speaks;
        m_spoken.push_back({speak, std::move(map)});
        noteIssued({speak, 0, false});
        m_current.speak = speak;
        m_current.start = skipped.start;
        m_current.end = skipped.end;
        m_current.from = position;
    }
    // A paused speech stays paused at its new place.
    if (m_isPaused != 0)
        m_voice.Pause();
    return m_current.speak != 0;
}

void SpeakingSession::heardWord(qint32 speak, qsizetype position)
{
    if (speak != m_current.speak || !m_document)
        return;
    m_current.heard = position;
    if (position >= m_current.sentenceStart && position < m_current.sentenceEnd)
        return;
    // A new sentence begins to be heard.
    m_current.sentenceStart = DocumentSentences::start(*m_document, position);
    m_current.sentenceEnd =
        DocumentSentences::next(*m_document, position).value_or(m_current.end + 1);
    m_current.sentenceHeardAt = m_clock();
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
        heardWord(speak, word->start);
    return word;
}

void SpeakingSession::DocumentEdited(qsizetype position, qsizetype removed, qsizetype added)
{
    const DocumentEdit edit{position, removed, added};
    for (Spoken &spoken : m_spoken)
        spoken.map->edited(edit);
    m_feed.edited(edit);
    if (m_current.speak != 0) {
        for (qsizetype *at : {&m_current.start, &m_current.end, &m_current.from,
                              &m_current.sentenceStart, &m_current.sentenceEnd})
            *at = edit.moved(*at);
        if (m_current.heard)
            m_current.heard = edit.moved(*m_current.heard);
    }
}

void SpeakingSession::DocumentReplaced()
{
    m_feed.stop();
    m_spoken.clear();
    m_current = Current();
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

QString SpeakingSession::drawTempWaveFile()
{
    // Errors of this step are ignored.
    const QString path = ::SetSecondVoiceControlFilename(m_voice2, m_tempWaveNumber);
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
    const QString previous = drawTempWaveFile();
    if (!previous.isEmpty())
        QFile::remove(previous);
}

void SpeakingSession::DeleteAllWaveFiles()
{
    ::DeleteAllWaveFiles();
}
