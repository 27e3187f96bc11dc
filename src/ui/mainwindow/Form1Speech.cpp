#include "mainwindow/Form1.h"

#include "platform/ErrorReporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>

void Form1::GoSpeak()
{
    SpeakRequest request;
    if (chkOnlyReadSelText->isChecked()) {
        const QTextCursor cursor = Doc->textCursor();
        request.documentStart = cursor.selectionStart();
        request.text = DocumentFile::selectedText(cursor);
    } else {
        request.text = m_document.text();
    }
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
    m_session.StopSpeech();
}

void Form1::Voice_WordPosition(qint32 speak, qint32, qint32 byteOffset)
{
    if (!chkDoSelText->isChecked())
        return;
    const qsizetype length = m_document.textDocument()->characterCount() - 1;
    const auto word = m_session.WordInDocument(speak, byteOffset, length);
    if (!word)
        return;
    QTextCursor cursor = Doc->textCursor();
    cursor.setPosition(int(word->start));
    cursor.setPosition(int(word->start + word->length), QTextCursor::KeepAnchor);
    Doc->setTextCursor(cursor);
}
