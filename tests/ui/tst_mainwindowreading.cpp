// Reading from the cursor, the sliders while the voice speaks and the sentence skip, through
// the window's keys, against a scripted speech control.
#include "EditorSelection.h"
#include "MainWindowHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSlider>

namespace
{
using Harness = MainWindowHarnessOf<MainWindow>;

const QString kText = QStringLiteral("Erster Satz hier. Zweiter Satz\r\nauf zwei Zeilen! Dritter.");

} // namespace

class TestMainWindowReading : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

    // The window on the screen with the text, marking words, the focus in the document.
    static MainWindow &shown(Harness &h)
    {
        MainWindow &window = h.load();
        h.child<QCheckBox>("chkDoSelText")->setChecked(true);
        window.document().setText(kText);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not become active");
        h.child<QPlainTextEdit>("Doc")->setFocus();
        h.voice.takeCalls();
        h.voice2.takeCalls();
        return window;
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        settings.write("settings", "chkCorrectSpeech", "0"); // spoken as it stands
    }

    void speakFromCursor_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("firstWord");
        const QString second = QStringLiteral("Zweiter Satz\r\nauf zwei Zeilen! Dritter.");
        QTest::newRow("in the first sentence") << 5 << kText << "Erster";
        QTest::newRow("in the second") << 22 << second << "Zweiter";
        QTest::newRow("on its next line") << 35 << second << "Zweiter";
        QTest::newRow("at its first letter") << 18 << second << "Zweiter";
        QTest::newRow("at the end") << 56 << QStringLiteral("Dritter.") << "Dritter";
    }
    void speakFromCursor()
    {
        QFETCH(int, caret);
        QFETCH(QString, spoken);
        QFETCH(QString, firstWord);
        Harness h(env, settings);
        MainWindow &window = shown(h);
        auto *doc = h.child<QPlainTextEdit>("Doc");
        Select(doc, caret, 0);

        QTest::keySequence(&window, QKeySequence(Qt::SHIFT | Qt::Key_F5));

        // Both controls speak from the start of the caret's sentence to the end.
        QCOMPARE(h.voice.spokenTexts(), QStringList{spoken});
        QCOMPARE(h.voice2.spokenTexts(), QStringList{spoken});
        // The words are marked where they stand in the document.
        h.voice.emitWord(0);
        QCOMPARE(doc->textCursor().selectedText(), firstWord);
        QCOMPARE(doc->textCursor().selectionStart(), doc->toPlainText().indexOf(firstWord));
    }

    void slidersChangeTheSpeechBeingHeard()
    {
        Harness h(env, settings);
        shown(h);
        auto *speed = h.child<QSlider>("Slider1");
        auto *volume = h.child<QSlider>("Slider2");
        auto *pitch = h.child<QSlider>("Slider3");
        speed->setValue(200); // not speaking: the next Speak takes it
        QVERIFY(h.voice.callsNamed(QStringLiteral("ChangeSpeaking")).isEmpty());

        h.action("mnuSpeak")->trigger();
        h.voice.setBusy(1);
        h.voice.takeCalls();
        // Each move hands all three values on, the keyboard's as the program's.
        const auto change = [&] {
            return QStringLiteral("ChangeSpeaking(%1,%2,%3)")
                .arg(speed->value())
                .arg(volume->value())
                .arg(pitch->value());
        };
        QStringList expected;
        QTest::keyClick(speed, Qt::Key_PageUp);
        expected << change();
        volume->setValue(40);
        expected << change();
        pitch->setValue(70);
        expected << change();
        QCOMPARE(h.voice.callsNamed(QStringLiteral("ChangeSpeaking")), expected);
        QVERIFY(speed->value() > 200);
        QVERIFY(expected.last().endsWith(QStringLiteral(",40,70)")));
        QVERIFY(h.voice2.callsNamed(QStringLiteral("ChangeSpeaking")).isEmpty());

        // Choosing a voice sets the sliders to that voice's values: not a change of the user's.
        h.voice.takeCalls();
        auto *voices = h.child<QComboBox>("Combo2");
        voices->setCurrentIndex(1);
        h.window->voicePanel().onVoiceChosen();
        QVERIFY(h.voice.callsNamed(QStringLiteral("ChangeSpeaking")).isEmpty());
    }

    void altArrowsSkipSentences()
    {
        Harness h(env, settings);
        MainWindow &window = shown(h);
        auto *doc = h.child<QPlainTextEdit>("Doc");
        h.action("mnuSpeak")->trigger();
        h.voice.setBusy(1);
        h.voice.emitWord(7); // "Satz" of the first sentence

        QTest::keySequence(&window, QKeySequence(Qt::ALT | Qt::Key_Right));
        QCOMPARE(h.voice.spokenTexts().last(),
                 QStringLiteral("Zweiter Satz\r\nauf zwei Zeilen! Dritter."));
        QCOMPARE(h.voice2.spokenTexts(), QStringList{kText}); // the whole Speak
        h.voice.emitWord(0);
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("Zweiter"));

        QTest::keySequence(&window, QKeySequence(Qt::ALT | Qt::Key_Right));
        QCOMPARE(h.voice.spokenTexts().last(), QStringLiteral("Dritter."));
        // Within a second of the sentence's start: the one before.
        h.voice.emitWord(0);
        QTest::keySequence(&window, QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(h.voice.spokenTexts().last(),
                 QStringLiteral("Zweiter Satz\r\nauf zwei Zeilen! Dritter."));
        QCOMPARE(h.voice.spokenTexts().size(), 4);
        // The caret did not move: the keys skip, they do not edit.
        QCOMPARE(window.document().text(), kText);
    }
};

QTEST_MAIN(TestMainWindowReading)
#include "tst_mainwindowreading.moc"
