/*
 * Connects the window to the two speech controls and turns the state of its controls into speech
 * requests. connectSpeaking routes several things to the session or to this window: word positions
 * from the first control, failures from both controls, document edits and replacement, and the
 * three sliders. GoSpeak and SpeakFromCursor pick a range of the document. speakRange packs that
 * range with the chosen voice and the slider values into one request, and the session reads the
 * text itself. Background failures come back through SpeechFailed, which queues them so that only
 * one report is on screen at a time. Word positions are mapped to document ranges and, if
 * chkDoSelText is checked, selected in the editor.
 */
#include "mainwindow/Form1.h"

#include "engine/SpeechControl.h"
#include "platform/ErrorReporter.h"
#include "speaking/DocumentSentences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>

void Form1::connectSpeaking()
{
    SpeechControl &voice = m_services.voice;
    SpeechControl &voice2 = m_services.voice2;
    connect(&voice, &SpeechControl::WordPosition, this, &Form1::Voice_WordPosition);
    // Each lambda captures its own control, so SpeechFailed can tell which of the two voices
    // failed; the signal carries only the Speak number, the error number and the text.
    connect(&voice, &SpeechControl::SpeechFailed, this,
            [this, &voice](qint32 speak, qint32 number, const QString &description) {
                SpeechFailed(voice, speak, number, description);
            });
    connect(&voice2, &SpeechControl::SpeechFailed, this,
            [this, &voice2](qint32 speak, qint32 number, const QString &description) {
                SpeechFailed(voice2, speak, number, description);
            });
    // Marks follow the words through edits made while speaking, and leave words that are gone.
    connect(m_document.textDocument(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                m_session.DocumentEdited(position, removed, added);
            });
    connect(&m_document, &Document::replaced, this, [this] { m_session.DocumentReplaced(); });
    // All three sliders share one handler, which sends the three current values together.
    for (QSlider *slider : {Slider1, Slider2, Slider3})
        connect(slider, &QSlider::valueChanged, this, &Form1::Slider_Change);
}

void Form1::GoSpeak()
{
    if (chkOnlyReadSelText->isChecked()) {
        const QTextCursor cursor = Doc->textCursor();
        // With no selection, start and end are the same caret position.
        speakRange(cursor.selectionStart(), cursor.selectionEnd());
    } else {
        // characterCount includes the final paragraph separator that a QTextDocument always holds,
        // so subtracting one gives the end of the text: "Hi" counts 3 and is spoken as 0..2.
        speakRange(0, m_document.textDocument()->characterCount() - 1);
    }
}

void Form1::SpeakFromCursor()
{
    const QTextDocument &text = *m_document.textDocument();
    speakRange(DocumentSentences::start(text, Doc->textCursor().position()),
               text.characterCount() - 1);
}

void Form1::Slider_Change()
{
    m_session.ChangeValues(Slider1->value(), Slider2->value(), Slider3->value());
}

void Form1::speakRange(qsizetype start, qsizetype end)
{
    // The session takes the text from the document itself, a part at a time.
    SpeakRequest request;
    request.document = m_document.textDocument();
    request.documentStart = start;
    request.documentEnd = end;
    // The voice is looked up by its name because Combo2's indices depend on the filter chosen in
    // Combo1.
    request.voice = m_voices.GetVoiceIndex(Combo2->currentText());
    request.speed = Slider1->value();
    request.volume = Slider2->value();
    request.pitch = Slider3->value();
    const ErrorRecord error = m_session.SpeakText(request);
    if (error.failed())
        m_services.errorReporter.showError(error);
}

void Form1::Pause()
{
    if (m_session.Pause())
        setStatusText(text("StatusBar_pause"));
    else
        showCharacterCount(); // resuming is no change of the document
}

void Form1::StopSpeech()
{
    // This is read before the stop, because the stop ends the pause.
    const bool paused = m_session.IsPaused() != 0;
    m_session.StopSpeech();
    // Stop ends the pause too, and its status text with it.
    if (paused)
        showCharacterCount();
}

void Form1::SpeechFailed(const SpeechControl &control, qint32 speak, qint32 number,
                         const QString &description)
{
    ErrorRecord error;
    error.set(number, description);
    const auto report = m_session.BackgroundFailure(control, speak, error);
    // An empty result means the session wants nothing shown for this failure.
    if (!report)
        return;
    m_pendingReports.push_back(*report);
    // The report is modal: failures that come while it is shown follow it.
    if (m_reporting)
        return;
    // showError is modal, so its event loop can deliver another SpeechFailed. That call only
    // queues its report and returns because of this flag. For example, A is shown, B arrives and
    // is queued, and B follows once A is closed.
    m_reporting = true;
    while (!m_pendingReports.empty()) {
        const ErrorRecord next = m_pendingReports.front();
        m_pendingReports.pop_front();
        m_services.errorReporter.showError(next);
    }
    m_reporting = false;
}

void Form1::Voice_WordPosition(qint32 speak, qint32, qint32 byteOffset)
{
    // The session follows the words also unmarked, for the sentence skip.
    const qsizetype length = m_document.textDocument()->characterCount() - 1;
    // The length of the text is passed along with the engine's byte offset so that the session can
    // place the word within the current document.
    const auto word = m_session.WordInDocument(speak, byteOffset, length);
    if (!word || !chkDoSelText->isChecked())
        return;
    QTextCursor cursor = Doc->textCursor();
    // The anchor goes to the word's start and the position to its end, which selects exactly the
    // spoken word.
    cursor.setPosition(int(word->start));
    cursor.setPosition(int(word->start + word->length), QTextCursor::KeepAnchor);
    Doc->setTextCursor(cursor);
}
