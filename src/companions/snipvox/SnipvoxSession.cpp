#include "snipvox/SnipvoxSession.h"

#include "engine/SpeechControl.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "settings/Settings.h"
#include "settings/SpeechChoice.h"
#include "text/Pronunciation.h"
#include "text/PronunciationFiles.h"

SnipvoxSession::SnipvoxSession(SpeechControl &voice, Settings &settings, TextLookup &texts,
                               std::function<QString()> clipboardText, QObject *parent)
    : QObject(parent), m_voice(voice), m_settings(settings), m_texts(texts),
      m_clipboardText(std::move(clipboardText))
{
}

QString SnipvoxSession::languageText(const char *key, const QString &detail) const
{
    const QString text = m_texts.GetLanguageString(QString::fromLatin1(key));
    return detail.isNull() ? text : FillPlaceholders(text, {detail});
}

void SnipvoxSession::setStatus(const QString &status)
{
    m_status = status;
    Q_EMIT statusChanged(status);
}

void SnipvoxSession::applyChoice()
{
    const SpeechChoice choice = SpeechChoice::read(m_settings);
    // The last voice of that name, as the main window finds it; the first voice otherwise.
    qint32 voice = 0;
    const qint32 count = m_voice.VoiceCount();
    for (qint32 i = 1; i <= count; ++i) {
        if (m_voice.VoiceName(i) == choice.voice)
            voice = i;
    }
    m_voice.SetCurrentVoice(voice > 0 ? voice : 1);
    // The control keeps a value outside its limits inside them.
    if (choice.speed)
        m_voice.SetSpeed(*choice.speed);
    if (choice.volume)
        m_voice.SetVolume(*choice.volume);
    if (choice.pitch)
        m_voice.SetPitch(*choice.pitch);
}

void SnipvoxSession::SpeakClipboard()
{
    m_voice.Stop();
    m_paused = false;
    const QString clipboard = m_clipboardText ? m_clipboardText() : QString();
    const bool empty = clipboard.trimmed().isEmpty();
    m_text = empty ? QString() : clipboard;
    Q_EMIT textChanged(m_text);
    m_speakingStatus = empty ? languageText("snipvox_empty")
                             : languageText("snipvox_speaking", QString::number(clipboard.size()));
    applyChoice();
    // The list of the main window, read at each speak as there; not for our own message.
    ErrorRecord listError;
    std::shared_ptr<const PronunciationList> list;
    if (!empty && m_settings.correctSpeech()) {
        list = PronunciationList::fromFolder(
            PronunciationListPlace::of(m_texts.programFolder()).folder(), listError);
    }
    m_voice.SetPronunciationList(list);
    // Silence would look like a fault: an empty clipboard is said aloud.
    if (!m_voice.Speak(empty ? languageText("snipvox_empty") : clipboard)) {
        setStatus(languageText("snipvox_failed", m_voice.lastError().Description));
        return;
    }
    // The text is spoken as corrected up to the fault, which the status names.
    setStatus(listError.failed() ? languageText("snipvox_listFailed", listError.Description)
                                 : m_speakingStatus);
}

void SnipvoxSession::Pause()
{
    const bool ok = m_paused ? m_voice.Resume() : m_voice.Pause();
    if (!ok) {
        setStatus(languageText("snipvox_failed", m_voice.lastError().Description));
        return;
    }
    m_paused = !m_paused;
    setStatus(m_paused ? languageText("StatusBar_pause") : m_speakingStatus);
}

void SnipvoxSession::Stop()
{
    m_voice.Stop();
    m_paused = false;
    setStatus(languageText("snipvox_stopped"));
}
