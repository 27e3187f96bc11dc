#include "speaking/SpeakingSession.h"

#include "engine/SpeechControl.h"
#include "settings/Settings.h"
#include "speaking/TempWaveFiles.h"

#include <algorithm>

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

    Spoken spoken;
    spoken.source = request.text;
    spoken.documentStart = request.documentStart;
    for (qsizetype at = request.text.indexOf(u'\r'); at >= 0;
         at = request.text.indexOf(u'\r', at + 1)) {
        if (at + 1 < request.text.size() && request.text[at + 1] == u'\n')
            spoken.lineBreaks.push_back(at);
    }
    if (m_settings.correctSpeech())
        spoken.corrected =
            CorrectPronunciation(request.text, PronunciationListPath(m_folder), error);
    else
        spoken.corrected = CorrectedText(request.text);
    const QString text = spoken.corrected.text();
    m_lastSpokenLength = text.size();
    m_lastSpokenSpeed = request.speed;

    // Speech already in progress goes on; the new text follows it.
    if (m_voice.Speak(text)) {
        spoken.speak = ++m_speaks;
        m_spoken.push_back(std::move(spoken));
    }
    recordFailure(m_voice);
    m_voice2.Speak(text);
    recordFailure(m_voice2);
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
}

std::optional<DocumentSelection> SpeakingSession::WordInDocument(qint32 speak, qint32 byteOffset,
                                                                 qsizetype documentLength)
{
    // Words come in the order of the speaks: an earlier speak has no more to come.
    while (!m_spoken.empty() && m_spoken.front().speak < speak)
        m_spoken.pop_front();
    if (m_spoken.empty() || m_spoken.front().speak != speak)
        return std::nullopt;
    const Spoken &spoken = m_spoken.front();

    const DocumentSelection word =
        SpokenWordSelection(spoken.source, 0, spoken.corrected, WordEventOffset(byteOffset));
    // The spoken text counts a line break as CR LF, the document box as one position.
    const auto toDocument = [&spoken](qsizetype offset) {
        const auto breaks =
            std::lower_bound(spoken.lineBreaks.begin(), spoken.lineBreaks.end(), offset) -
            spoken.lineBreaks.begin();
        return spoken.documentStart + offset - breaks;
    };
    const qsizetype last = std::max<qsizetype>(0, documentLength);
    const qsizetype start = std::min(toDocument(word.start), last);
    const qsizetype end = std::min(toDocument(word.start + word.length), last);
    return DocumentSelection{start, end - start};
}

void SpeakingSession::SetSecondVoiceControlFilename()
{
    // Errors of this step are ignored.
    ::SetSecondVoiceControlFilename(m_voice2, m_tempWaveNumber);
}

void SpeakingSession::DeleteAllWaveFiles()
{
    ::DeleteAllWaveFiles();
}
