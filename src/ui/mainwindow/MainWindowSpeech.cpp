#include "mainwindow/MainWindow.h"

#include "dialogs/PronunciationDialog.h"
#include "engine/SpeechControl.h"
#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "mainwindow/VoicePanel.h"
#include "platform/ErrorReporter.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"
#include "speaking/DocumentSentences.h"
#include "speaking/SubtitleSpeak.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

void MainWindow::connectSpeaking()
{
    SpeechControl &voice = m_services.voice;
    SpeechControl &voice2 = m_services.voice2;
    connect(&voice, &SpeechControl::WordPosition, this, &MainWindow::onWordHeard);
    connect(&voice, &SpeechControl::CueRanOver, this, &MainWindow::onCueRanOver);
    connect(&voice, &SpeechControl::SpeechFailed, this,
            [this, &voice](qint32 speak, qint32 number, const QString &description) {
                onSpeechFailed(voice, speak, number, description);
            });
    connect(&voice2, &SpeechControl::SpeechFailed, this,
            [this, &voice2](qint32 speak, qint32 number, const QString &description) {
                onSpeechFailed(voice2, speak, number, description);
            });
    // Marks follow the words through edits made while speaking, and leave words that are gone.
    connect(m_document.textDocument(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                m_session.DocumentEdited(position, removed, added);
            });
    connect(&m_document, &Document::replaced, this, [this] { m_session.DocumentReplaced(); });
    // The panel's voice is selected before it reads the voice's slider values.
    connect(m_voicePanel, &VoicePanel::voiceChosen, this,
            [this](qint32 voice) { m_session.SelectVoice(voice); });
    // A slider moved: the speech being heard follows it.
    connect(
        m_voicePanel, &VoicePanel::valuesChanged, this,
        [this](int speed, int volume, int pitch) { m_session.ChangeValues(speed, volume, pitch); });
}

void MainWindow::speak()
{
    if (!refusedDuringExport())
        speakChosenText();
}

void MainWindow::speakChosenText()
{
    if (m_readSelectionOnly->isChecked()) {
        const QTextCursor cursor = m_editor->textCursor();
        speakRange(cursor.selectionStart(), cursor.selectionEnd());
    } else {
        speakRange(0, m_document.textDocument()->characterCount() - 1);
    }
}

void MainWindow::speakFromCursor()
{
    if (refusedDuringExport())
        return;
    const QTextDocument &text = *m_document.textDocument();
    const qsizetype caret = m_editor->textCursor().position();
    // A subtitle document from the start of the cue the caret is in, which is heard at once.
    speakRange(m_subtitles ? CueParagraphStart(text, caret) : DocumentSentences::start(text, caret),
               text.characterCount() - 1);
}

void MainWindow::speakRange(qsizetype start, qsizetype end)
{
    // The session takes the text from the document itself, a part at a time.
    SpeakRequest request;
    request.document = m_document.textDocument();
    request.documentStart = start;
    request.documentEnd = end;
    request.voice = m_voices.GetVoiceIndex(m_voicePanel->voiceName());
    request.speed = m_voicePanel->speed();
    request.volume = m_voicePanel->volume();
    request.pitch = m_voicePanel->pitch();
    // The cues that ran over in the Speak before are no longer news.
    if (!m_cueOverruns.empty())
        showCharacterCount();
    m_timedCues.clear();
    m_cueOverruns.clear();
    if (m_subtitles) {
        // Each cue at its time; a document whose paragraphs no longer match is read as a text.
        if (auto timed = TimeSubtitleSpeak(*request.document, m_subtitles->cues, start, end)) {
            request.timing = std::move(timed->timing);
            m_timedCues = std::move(timed->cue);
        } else {
            showStatusText("Subtitles_spokenAsText");
        }
    }
    const ErrorRecord error = m_session.SpeakText(request);
    if (error.failed())
        report(error);
}

void MainWindow::onCueRanOver(qint32 /*speak*/, qint32 cue, qint64 overMs)
{
    if (!m_subtitles || cue < 0 || size_t(cue) >= m_timedCues.size())
        return;
    const size_t index = m_timedCues[size_t(cue)];
    if (index >= m_subtitles->cues.size())
        return;
    const SubtitleCue &ran = m_subtitles->cues[index];
    m_cueOverruns.push_back({QString::number(ran.line),
                             SubtitleTime(SubtitleFormat::Srt, ran.startMs),
                             QString::number(double(overMs) / 1000, 'f', 2)});
    showStatus([this, over = m_cueOverruns] {
        QStringList cues;
        for (const QStringList &values : over)
            cues << FillPlaceholders(text("Subtitles_ranOverCue"), values);
        return text("Subtitles_spokenRanOver") + u' ' + cues.join(QStringLiteral("; "));
    });
}

void MainWindow::editPronunciation()
{
    // The selection as the session takes text: paragraphs end in CR LF.
    QString selection = m_editor->textCursor().selectedText();
    selection.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    const qint32 voice = m_voices.GetVoiceIndex(m_voicePanel->voiceName());
    PronunciationDialog dialog({m_services.texts, m_services.prompts,
                                PronunciationListPlace::of(m_services.texts.programFolder()),
                                m_services.settings.correctSpeech(), selection,
                                voice > 0 ? m_services.voice.VoiceLanguageTag(voice) : QString(),
                                [this, voice](const QString &spoken) {
                                    SpeakRequest request;
                                    request.text = spoken;
                                    request.voice = voice;
                                    request.speed = m_voicePanel->speed();
                                    request.volume = m_voicePanel->volume();
                                    request.pitch = m_voicePanel->pitch();
                                    return m_session.Listen(request);
                                }},
                               this);
    dialog.exec();
}

void MainWindow::nextSentence()
{
    if (!refusedDuringExport())
        m_session.NextSentence();
}

void MainWindow::previousSentence()
{
    if (!refusedDuringExport())
        m_session.PreviousSentence();
}

bool MainWindow::refusedDuringExport()
{
    if (!m_export.rendering())
        return false;
    m_services.prompts.message(this, Prompts::Information, ProgramName, text("ExportSpeakRefused"),
                               Prompts::Ok);
    return true;
}

void MainWindow::pause()
{
    if (m_session.Pause())
        showStatusText("StatusBar_pause");
    else
        showCharacterCount(); // resuming is no change of the document
}

void MainWindow::stopSpeech()
{
    const bool paused = m_session.IsPaused() != 0;
    m_session.StopSpeech();
    // Stop ends the pause too, and its status text with it.
    if (paused)
        showCharacterCount();
}

void MainWindow::onSpeechFailed(const SpeechControl &control, qint32 speak, qint32 number,
                                const QString &description)
{
    ErrorRecord error;
    error.set(number, description);
    if (const auto failure = m_session.BackgroundFailure(control, speak, error))
        report(*failure);
}

void MainWindow::report(const ErrorRecord &error)
{
    m_pendingReports.push_back(error);
    // The report is modal: failures that come while it is shown (the speech of a Speak whose
    // own step failed goes on) follow it rather than taking its place.
    if (m_reporting)
        return;
    m_reporting = true;
    while (!m_pendingReports.empty()) {
        const ErrorRecord next = m_pendingReports.front();
        m_pendingReports.pop_front();
        m_services.errorReporter.showError(next);
    }
    m_reporting = false;
}

void MainWindow::onWordHeard(qint32 speak, qint32, qint32 byteOffset)
{
    // The session follows the words also unmarked, for the sentence skip.
    const qsizetype length = m_document.textDocument()->characterCount() - 1;
    const auto word = m_session.WordInDocument(speak, byteOffset, length);
    if (!word || !m_markSpokenWord->isChecked())
        return;
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(int(word->start));
    cursor.setPosition(int(word->start + word->length), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}
