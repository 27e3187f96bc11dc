/*
 * Speaks the document through two speech controls, Voice and Voice2, and follows the spoken word
 * in the text box. GoSpeak takes the selection or the whole text and keeps it, the document
 * position it starts at and the places of its CR LF pairs. It then hands the text to SpeakText,
 * which sets voice, speed, volume and pitch on both controls from the combo box, sliders and
 * settings, may correct the pronunciation, and starts both. Voice_WordPosition later uses the
 * state GoSpeak kept to select each word as it is reached. Failures land in CurrentError, where a
 * later one replaces an earlier one, and are reported once at the end.
 */
#include "mainwindow/Form1.h"

#include "app/SettingsStore.h"
#include "dialogs/ErrorReporter.h"
#include "i18n/TextLookup.h"
#include "mainwindow/DocumentFile.h"
#include "speech/SpeechControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>

#include <algorithm>

// Copies the control's last error into CurrentError only on failure, so a later success never
// wipes an earlier failure.
void Form1::recordFailure(const SpeechControl &control)
{
    if (control.failed())
        CurrentError = control.lastError();
}

void Form1::GoSpeak()
{
    QString text;
    if (chkOnlyReadSelText->isChecked()) {
        const QTextCursor cursor = Doc->textCursor();
        // Document position of the selection's start; Voice_WordPosition adds spoken offsets to
        // it.
        m_spokenStart = cursor.selectionStart();
        text = DocumentFile::selectedText(cursor);
    } else {
        m_spokenStart = 0;
        text = documentText();
    }
    // Speech already in progress goes on; the new text follows it.
    m_spokenSource = text;
    m_spokenLineBreaks.clear();
    // Records the index of each CR that a LF follows; a lone CR is not counted. For "ab\r\ncd" the
    // list is [2].
    for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == u'\n')
            m_spokenLineBreaks.push_back(at);
    }
    // SpeakText may replace text with its corrected form; m_spokenSource already holds the text as
    // it was in the document.
    SpeakText(text);
}

void Form1::SpeakText(QString &text)
{
    // Every step runs even when one before it failed; the last failure is reported at the end.
    CurrentError.clear();
    // Calls one setter of a control through a member pointer, drops its return value and records a
    // failure from the control's state instead.
    const auto put = [this](SpeechControl &control, bool (SpeechControl::*op)(qint32),
                            qint32 value) {
        (control.*op)(value);
        recordFailure(control);
    };

    SetSecondVoiceControlFilename();

    put(Voice, &SpeechControl::SetCurrentVoice, GetVoiceIndex(Combo2->currentText()));
    put(Voice2, &SpeechControl::SetCurrentVoice, GetVoiceIndex(Combo2->currentText()));

    put(Voice, &SpeechControl::SetSpeed, Slider1->value());
    put(Voice2, &SpeechControl::SetSpeed, Slider1->value());

    put(Voice, &SpeechControl::SetVolume, Slider2->value());
    put(Voice, &SpeechControl::SetSecondVolume, Slider2->value());

    // Any stored value other than "0" silences the second control; an unset key counts as "0".
    const bool hideSecond =
        Settings::Read(QStringLiteral("settings"), QStringLiteral("chkHideSecondWAVData"),
                       QStringLiteral("0")) != u"0";
    const qint32 secondVolume = hideSecond ? 0 : Slider2->value();
    put(Voice2, &SpeechControl::SetVolume, secondVolume);
    put(Voice2, &SpeechControl::SetSecondVolume, secondVolume);

    put(Voice, &SpeechControl::SetPitch, Slider3->value());
    put(Voice2, &SpeechControl::SetPitch, Slider3->value());

    // Only "1" turns correction on; an unset key counts as "1".
    const bool correct = Settings::Read(QStringLiteral("settings"),
                                        QStringLiteral("chkCorrectSpeech"),
                                        QStringLiteral("1")) == u"1";
    if (correct) {
        // CorrectPronunciation may record its own failure in CurrentError; the corrected text is
        // what both controls speak.
        m_spoken = CorrectPronunciation(text, CurrentError);
        text = m_spoken.text();
    } else {
        m_spoken = CorrectedText(text);
    }

    Voice.Speak(text);
    recordFailure(Voice);
    Voice2.Speak(text);
    recordFailure(Voice2);

    if (CurrentError.Number != 0)
        m_errorReporter.showError();
}

void Form1::Pause()
{
    // IsPaused toggles between 0 and 1, and both controls are paused or resumed together.
    if (IsPaused == 0) {
        IsPaused = 1;
        Voice.Pause();
        Voice2.Pause();
        setStatusText(GetLanguageString(QStringLiteral("StatusBar_pause")));
    } else {
        IsPaused = 0;
        Voice.Resume();
        Voice2.Resume();
        // The count comes back; resuming is no change of the document.
        showCharacterCount();
    }
}

void Form1::StopSpeech()
{
    Voice.Stop();
    Voice2.Stop();
}

void Form1::Voice_WordPosition(qint32, qint32, qint32 byteOffset)
{
    if (!chkDoSelText->isChecked())
        return;
    // m_spoken pairs the text handed to the voices with m_spokenSource, so the event's offset
    // becomes a word of the text as it stood before correction.
    const DocumentSelection word = SpokenWordSelection(m_spokenSource, 0, m_spoken,
                                                       WordEventOffset(byteOffset));
    // The spoken text counts a line break as CR LF, the document box as one position.
    const auto toDocument = [this](qsizetype offset) {
        const auto breaks = std::lower_bound(m_spokenLineBreaks.begin(),
                                             m_spokenLineBreaks.end(), offset) -
                            m_spokenLineBreaks.begin();
        // Subtracts one for each CR before the offset. Example: source "ab\r\ncd", breaks [2],
        // word at 4: lower_bound gives 1, so the position is m_spokenStart + 3, the 'c' after the
        // one-position line break.
        return m_spokenStart + offset - breaks;
    };
    // characterCount includes the document's closing paragraph separator, so the last cursor
    // position is one less; both ends of the word are clamped to it.
    const qsizetype last = std::max(0, Doc->document()->characterCount() - 1);
    const qsizetype start = std::min(toDocument(word.start), last);
    const qsizetype end = std::min(toDocument(word.start + word.length), last);

    QTextCursor cursor = Doc->textCursor();
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    Doc->setTextCursor(cursor);
}
