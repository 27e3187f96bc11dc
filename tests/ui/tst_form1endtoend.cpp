// The main window speaking through the real engine to the sound server: the marks move
// through the document word by word, and the temporary WAV file is written beside it.
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "mainwindow/Form1.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

class TestForm1EndToEnd : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void speaksAndMarksWordAfterWord()
    {
        if (!SoundCardPresent()) {
            if (SoundServerRequired())
                QFAIL("scripts/test started a sound server, but it lists no output");
            QSKIP("no sound server; scripts/test starts one");
        }
        MemorySettings settings;
        settings.write("controls", "chkDoSelText", "1");
        settings.write("controls", "Combo1", "2"); // female voices
        TextLookup texts(env.folder());

        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        const auto engine = SpeechEngine::shared();
        EspeakSpeechControl voice(engine);
        EspeakSpeechControl voice2(engine);
        Form1 form(MainWindowServices{settings, texts, prompts, launcher, reporter, voice, voice2,
                                      [] { return true; }});
        form.Form_Load(QString());
        QVERIFY(reporter.shown.isEmpty());

        auto *voices = form.findChild<QComboBox *>("Combo2");
        voices->setCurrentIndex(voices->findText(QStringLiteral("German female")));
        QVERIFY(voices->currentIndex() >= 0);
        form.Combo2_Click();
        auto *speed = form.findChild<QSlider *>("Slider1");
        speed->setValue(speed->maximum());

        const QString text =
            QStringLiteral("Guten Morgen.\r\nDas Team trifft sich heute zum Meeting.");
        form.document().setText(text);
        auto *doc = form.findChild<QPlainTextEdit *>("Doc");
        QStringList marks;
        QList<int> starts;
        connect(doc, &QPlainTextEdit::selectionChanged, this, [&] {
            const QTextCursor cursor = doc->textCursor();
            if (cursor.hasSelection() &&
                (starts.isEmpty() || starts.last() != cursor.selectionStart())) {
                marks << cursor.selectedText();
                starts << cursor.selectionStart();
            }
        });

        form.GoSpeak();
        QVERIFY(reporter.shown.isEmpty());
        QVERIFY(voice.Busy() != 0);
        QTRY_VERIFY_WITH_TIMEOUT(voice.Busy() == 0, 30000);

        // Every word of the document, in order, each where it stands (the correction list
        // rewrote "Team" and "Meeting" before they were spoken).
        const QStringList words = {"Guten", "Morgen", "Das", "Team",   "trifft",
                                   "sich",  "heute",  "zum", "Meeting"};
        QCOMPARE(marks, words);
        for (int i = 1; i < starts.size(); ++i)
            QVERIFY(starts[i] > starts[i - 1]);
        QCOMPARE(doc->textCursor().selectedText(),
                 QStringLiteral("Meeting")); // the last mark stays

        // The same speech went into the temporary file.
        QTRY_VERIFY_WITH_TIMEOUT(voice2.Busy() == 0, 30000);
        const QFileInfo wav(TempWaveFileName(form.session().TempWaveNumber()));
        QVERIFY(wav.exists());
        QVERIFY(wav.size() > 44 + 22050); // more than half a second of 16-bit sound
        QVERIFY(reporter.shown.isEmpty());
    }
};

QTEST_MAIN(TestForm1EndToEnd)
#include "tst_form1endtoend.moc"
