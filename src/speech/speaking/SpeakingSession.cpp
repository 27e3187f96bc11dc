#include "speaking/SpeakingSession.h"

#include "engine/SpeechControl.h"
#include "settings/Settings.h"
#include "speaking/TempWaveFiles.h"

#include <algorithm>
#include <QFile>

SpeakingSession::SpeakingSession(SpeechControl &voice, SpeechControl &voice2, Settings &settings,
                                 const ProgramFolder &folder)
    : m_voice(voice), m_voice2(voice2), m_settings(settings), m_folder(folder)
{
}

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

    SetSecondVoiceControlFilename();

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

    // Speech already in progress goes on; the new text follows it.
    Issued issued;
    if (m_voice.Speak(request.text)) {
        issued.voiceSpeak = ++m_speaks;
        Spoken spoken;
        spoken.speak = issued.voiceSpeak;
        spoken.source = CorrectedText(request.text);
        spoken.documentStart = request.documentStart;
        m_spoken.push_back(std::move(spoken));
    }
    recordFailure(m_voice);
    if (m_voice2.Speak(request.text))
        issued.voice2Speak = ++m_speaks2;
    recordFailure(m_voice2);
    m_issued.push_back(issued);
    // Failures come while a speak is heard; a few hundred speaks back is plenty.
    if (m_issued.size() > 256)
        m_issued.pop_front();
    return error;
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
    m_voice.Stop();
    m_voice2.Stop();
    // Nothing is left to resume.
    m_isPaused = 0;
}

qsizetype SpeakingSession::toDocument(Spoken &spoken, qsizetype offset)
{
    // The spoken text counts a line break as CR LF, the document box as one position.
    const QString &text = spoken.source.text();
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const auto isBreak = [&text](qsizetype at) {
        return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n';
    };
    for (; spoken.countedTo < offset; ++spoken.countedTo)
        spoken.breaksBefore += isBreak(spoken.countedTo) ? 1 : 0;
    for (; spoken.countedTo > offset; --spoken.countedTo)
        spoken.breaksBefore -= isBreak(spoken.countedTo - 1) ? 1 : 0;
    return spoken.documentStart + offset - spoken.breaksBefore;
}

std::optional<DocumentSelection> SpeakingSession::WordInDocument(qint32 speak, qint32 byteOffset,
                                                                 qsizetype documentLength)
{
    // Words come in the order of the speaks: an earlier speak has no more to come.
    while (!m_spoken.empty() && m_spoken.front().speak < speak)
        m_spoken.pop_front();
    if (m_spoken.empty() || m_spoken.front().speak != speak)
        return std::nullopt;
    Spoken &spoken = m_spoken.front();

    const DocumentSelection word =
        SpokenWordSelection(spoken.source.text(), 0, spoken.source, WordEventOffset(byteOffset));
    qsizetype start = toDocument(spoken, word.start);
    qsizetype end = toDocument(spoken, word.start + word.length);
    // Through the edits made since: a word whose text was changed is not in view any more.
    for (const Edit &edit : spoken.edits) {
        if (end <= edit.position)
            continue;
        if (start >= edit.position + edit.removed) {
            start += edit.added - edit.removed;
            end += edit.added - edit.removed;
            continue;
        }
        return std::nullopt;
    }
    const qsizetype last = std::max<qsizetype>(0, documentLength);
    start = std::min(start, last);
    end = std::min(end, last);
    return DocumentSelection{start, end - start};
}

void SpeakingSession::DocumentEdited(qsizetype position, qsizetype removed, qsizetype added)
{
    for (Spoken &spoken : m_spoken) {
        // Typing is one insertion after another: they add up to one.
        if (!spoken.edits.empty() && removed == 0) {
            Edit &last = spoken.edits.back();
            if (last.removed == 0 && last.position + last.added == position) {
                last.added += added;
                continue;
            }
        }
        spoken.edits.push_back({position, removed, added});
    }
}

void SpeakingSession::DocumentReplaced()
{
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

void SpeakingSession::SetSecondVoiceControlFilename()
{
    // Errors of this step are ignored. The rendering into the file before stops, so that the
    // new one starts afresh also when the same number comes again.
    m_voice2.Stop();
    const QString path = ::SetSecondVoiceControlFilename(m_voice2, m_tempWaveNumber);
    if (!m_tempWavePath.isEmpty() && m_tempWavePath != path)
        QFile::remove(m_tempWavePath);
    m_tempWavePath = path;
}

void SpeakingSession::DeleteAllWaveFiles()
{
    ::DeleteAllWaveFiles();
}
