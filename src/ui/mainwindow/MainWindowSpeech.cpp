#include "mainwindow/MainWindow.h"

#include "dialogs/PronunciationDialog.h"
#include "engine/SpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/VoicePanel.h"
#include "platform/ErrorReporter.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"
#include "speaking/DocumentSentences.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

void MainWindow::connectSpeaking()
{
    SpeechControl &voice = m_services.voice;
    SpeechControl &voice2 = m_services.voice2;
    connect(&voice, &SpeechControl::WordPosition, this, &MainWindow::onWordHeard);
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
    // Only the export places the cues at their times.
    if (m_subtitles)
        showStatusText("Subtitles_spokenAsText");
}

void MainWindow::speakFromCursor()
{
    if (refusedDuringExport())
        return;
    const QTextDocument &text = *m_document.textDocument();
    speakRange(DocumentSentences::start(text, m_editor->textCursor().position()),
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
    const ErrorRecord error = m_session.SpeakText(request);
    if (error.failed())
        report(error);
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
