// The main window speaking through the real engine to the sound server: the marks move
// through the document word by word, and the temporary WAV file is written beside it.
#include "EditorSelection.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/VoicePanel.h"
#include "platform/SoundCheck.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

namespace
{

// The main window over the real engine, German female voice at the fastest speed, marking
// words; the marks it makes are recorded.
struct Window {
    MemorySettings settings;
    TextLookup texts;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    RecordingErrorReporter reporter;
    EspeakSpeechControl voice{SpeechEngine::shared()};
    EspeakSpeechControl voice2{SpeechEngine::shared()};
    KnownSoundCheck soundCheck{true};
    std::unique_ptr<MainWindow> window;
    QPlainTextEdit *doc = nullptr;
    QStringList marks;
    QList<int> starts;

    explicit Window(const TestEnvironment &env) : texts(env.folder())
    {
        settings.write("controls", "chkDoSelText", "1");
        settings.write("controls", "Combo1", "2"); // female voices
        window = std::make_unique<MainWindow>(MainWindowServices{
            settings, texts, prompts, launcher, reporter, voice, voice2, soundCheck});
        window->load(QString());
        auto *voices = window->findChild<QComboBox *>("Combo2");
        voices->setCurrentIndex(voices->findText(QStringLiteral("German female")));
        window->voicePanel().onVoiceChosen();
        auto *speed = window->findChild<QSlider *>("Slider1");
        speed->setValue(speed->maximum());
        doc = window->findChild<QPlainTextEdit *>("Doc");
        QObject::connect(doc, &QPlainTextEdit::selectionChanged, doc, [this] {
            const QTextCursor cursor = doc->textCursor();
            if (cursor.hasSelection() &&
                (starts.isEmpty() || starts.last() != cursor.selectionStart())) {
                marks << cursor.selectedText();
                starts << cursor.selectionStart();
            }
        });
    }
};

} // namespace

class TestMainWindowEndToEnd : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void initTestCase()
    {
        PARLORA_REQUIRE_SOUND(SoundCardPresent(), "no sound server; scripts/test starts one");
    }

    void speaksAndMarksWordAfterWord()
    {
        Window w(env);
        QVERIFY(w.reporter.shown.isEmpty());
        const QString text =
            QStringLiteral("Guten Morgen.\r\nDas Team trifft sich heute zum Meeting.");
        w.window->document().setText(text);
        auto &window = *w.window;
        auto &voice = w.voice;
        auto &voice2 = w.voice2;
        auto &reporter = w.reporter;
        auto *doc = w.doc;
        const QStringList &marks = w.marks;
        const QList<int> &starts = w.starts;

        window.speak();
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
        const QFileInfo wav(window.session().TempWavePath());
        QVERIFY(wav.exists());
        QVERIFY(wav.size() > 44 + 22050); // more than half a second of 16-bit sound
        QVERIFY(reporter.shown.isEmpty());
    }

    // A second Speak while the first still plays: each word is marked in the text of its own
    // speak, the first's in the whole document, the second's in the selection.
    void queuedSpeakMarksItsOwnWords()
    {
        Window w(env);
        w.window->document().setText(QStringLiteral("Eins zwei drei.\r\nVier fünf sechs."));
        w.window->speak();
        auto *onlySelection = w.window->findChild<QCheckBox *>("chkOnlyReadSelText");
        onlySelection->setChecked(true);
        Select(w.doc, 21, 11);
        w.window->speak();
        w.marks.clear();
        w.starts.clear();
        QTRY_VERIFY_WITH_TIMEOUT(w.voice.Busy() == 0, 30000);
        QCOMPARE(w.marks,
                 (QStringList{"Eins", "zwei", "drei", "Vier", "fünf", "sechs", "fünf", "sechs"}));
        QCOMPARE(w.starts, (QList<int>{0, 5, 10, 16, 21, 26, 21, 26}));
        QVERIFY(w.reporter.shown.isEmpty());
    }
};

QTEST_MAIN(TestMainWindowEndToEnd)
#include "tst_mainwindowendtoend.moc"
