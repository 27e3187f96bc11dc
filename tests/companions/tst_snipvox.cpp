// The clipboard reader: what it speaks with, an empty clipboard, Speak, Pause and Stop in its
// window, and the hand-over from a second start to the running one.
#include "AccessibleControls.h"
#include "common/SingleInstance.h"
#include "engine/SpeechText.h"
#include "FakeSpeechControl.h"
#include "i18n/TextLookup.h"
#include "settings/MemorySettings.h"
#include "settings/SpeechChoice.h"
#include "snipvox/SnipvoxSession.h"
#include "snipvox/SnipvoxWindow.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "text/PronunciationFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each test builds its own session over the fake control, the in-memory settings and the clipboard
// string. init() resets all three before every test, so a test sets settings before it calls
// session().
class TestSnipvox : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Held in memory and emptied in init(), so nothing stored by one test reaches the next.
    MemorySettings settings;
    // env is declared above texts, so it is constructed first and its folder exists when texts is
    // built from it.
    TextLookup texts{env.folder()};
    // Recreated in init(), so the calls and spoken texts it records start empty in each test.
    std::unique_ptr<FakeSpeechControl> fake;
    // Valid only after init() has created fake.
    FakeSpeechControl &voice() { return *fake; }
    // What the session reads as the clipboard. The lambda in session() reads it at each call, so
    // changing it later still reaches a live session.
    QString clipboard;
    // initTestCase() points TMPDIR at this folder, so the socket files of SingleInstance are made
    // here and not in the shared temp folder.
    QTemporaryDir sockets;

    std::unique_ptr<SnipvoxSession> session()
    {
        // The lambda captures this, not a copy of clipboard. windowButtons relies on this when it
        // changes the text after the session exists.
        return std::make_unique<SnipvoxSession>(*fake, settings, texts,
                                                [this] { return clipboard; });
    }
    QString text(const char *key) const
    {
        // Looks the key up in the current language, which init() sets to english.
        return texts.GetLanguageString(QString::fromLatin1(key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sockets of this test only.
        qputenv("TMPDIR", sockets.path().toLocal8Bit());
        // Proves that Qt now takes its temp folder from TMPDIR. The canonical path is compared so
        // that a temp folder reached through a symlink still matches.
        QCOMPARE(QDir::tempPath(), QDir(sockets.path()).canonicalPath());
    }
    void init()
    {
        // Runs before each test.
        settings.deleteAll();
        texts.SetCurrentLanguage(QStringLiteral("english"));
        fake = std::make_unique<FakeSpeechControl>();
        clipboard = QStringLiteral("Hello from the clipboard.");
    }

    // What the main window stored last, by voice name; what is missing or broken is left as
    // the control has it.
    void speaksWithTheStoredChoice_data()
    {
        QTest::addColumn<QStringList>("stored"); // voice, speed, volume, pitch
        QTest::addColumn<QStringList>("calls");
        // at(1) is the second standard voice; the row expects it as SetCurrentVoice(2), so the
        // expected calls count voices from 1.
        const QString second = FakeSpeechControl::standardVoices().at(1).name;
        QTest::newRow("all of it")
            << QStringList{second, "200", "50", "70"}
            << QStringList{"SetCurrentVoice(2)", "SetSpeed(200)", "SetVolume(50)", "SetPitch(70)",
                           "SetPronunciationList(list)"};
        // With nothing stored, only voice 1 and the list are set; speed, volume and pitch get no
        // call at all.
        QTest::newRow("nothing stored")
            << QStringList{"", "", "", ""}
            << QStringList{"SetCurrentVoice(1)", "SetPronunciationList(list)"};
        // An unknown name falls back to voice 1, "fast" and "1e3" are not taken, and " 60 " is
        // taken as 60 with its blanks dropped.
        QTest::newRow("a voice that is gone, broken numbers")
            << QStringList{"Klingon male", "fast", "1e3", " 60 "}
            << QStringList{"SetCurrentVoice(1)", "SetPitch(60)", "SetPronunciationList(list)"};
    }
    void speaksWithTheStoredChoice()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, calls);
        // Empty strings are stored too, so every row writes all four keys.
        settings.setValue(SettingKeys::LastVoice, stored.at(0));
        settings.setValue(SettingKeys::LastSpeed, stored.at(1));
        settings.setValue(SettingKeys::LastVolume, stored.at(2));
        settings.setValue(SettingKeys::LastPitch, stored.at(3));
        auto reader = session();
        reader->SpeakClipboard();
        QStringList setters;
        // The fake also records calls that are not setters, such as Stop(). Only the Set… calls
        // are kept, and they are compared in order.
        for (const QString &call : voice().calls()) {
            if (call.startsWith(QStringLiteral("Set")))
                setters << call;
        }
        QCOMPARE(setters, calls);
        // Through the shipped list, which speaks everything in lower case.
        QCOMPARE(voice().spokenTexts(), QStringList{clipboard.toLower()});
        // The shown text keeps the clipboard as it is; only the spoken text is lowered.
        QCOMPARE(reader->text(), clipboard);
        // %1 becomes the number of characters: "Hello from the clipboard." has 25.
        QCOMPARE(reader->status(),
                 text("snipvox_speaking").replace(QStringLiteral("%1"), QStringLiteral("25")));
    }

    void storedChoiceRoundTrips()
    {
        // The fields are voice, speed, volume and pitch, in that order.
        const SpeechChoice written{QStringLiteral("German female"), 180, 90, 40};
        written.write(settings);
        const SpeechChoice read = SpeechChoice::read(settings);
        QCOMPARE(read.voice, written.voice);
        QCOMPARE(read.speed, written.speed);
        QCOMPARE(read.volume, written.volume);
        QCOMPARE(read.pitch, written.pitch);
    }

    // An empty clipboard is said aloud and shown, not met with silence.
    void emptyClipboardIsSaid_data()
    {
        QTest::addColumn<QString>("content");
        // A null string and a string of only blanks and line breaks must both count as empty.
        QTest::newRow("nothing") << QString();
        QTest::newRow("blanks and line breaks") << QStringLiteral("  \r\n\t ");
    }
    void emptyClipboardIsSaid()
    {
        QFETCH(QString, content);
        clipboard = content;
        auto reader = session();
        reader->SpeakClipboard();
        // The notice itself is what gets spoken, in place of the clipboard.
        QCOMPARE(voice().spokenTexts(), QStringList{text("snipvox_empty")});
        // Without this check, an empty notice would let the comparisons above pass with nothing
        // said.
        QVERIFY(!text("snipvox_empty").isEmpty());
        QCOMPARE(reader->status(), text("snipvox_empty"));
        QVERIFY(reader->text().isEmpty());
    }

    void failureIsShown()
    {
        // The fake's Speak now fails and records an error whose description the status must carry.
        voice().failOn(QStringLiteral("Speak"));
        auto reader = session();
        reader->SpeakClipboard();
        // section(u'%', 0, 0) keeps the fixed part before the first placeholder. For a text "A %1"
        // that is "A ", so the check holds whatever the placeholder is filled with.
        QVERIFY(reader->status().startsWith(text("snipvox_failed").section(u'%', 0, 0)));
        QVERIFY(reader->status().contains(voice().lastError().Description));
        QVERIFY(!voice().lastError().Description.isEmpty());
    }

    // The list of the main window, the user's own when there is one, rules of one language
    // for that language's voices; switched off as there.
    void speaksThroughThePronunciationList_data()
    {
        QTest::addColumn<QString>("correct");
        QTest::addColumn<QByteArray>("brokenRules");
        QTest::addColumn<QString>("spoken");
        // The German rule applies because the first voice is German. The rule keeps the rest of
        // the text as typed, while the row with broken rules speaks it all in lower case.
        QTest::newRow("on") << "1" << QByteArray() << "Hello from the Zwischenablage.";
        QTest::newRow("off") << "0" << QByteArray() << "Hello from the clipboard.";
        QTest::newRow("a broken rules file: the records hold, the status says it")
            << "1" << QByteArray("{") << "hello from the zwischenablage.";
    }
    void speaksThroughThePronunciationList()
    {
        QFETCH(QString, correct);
        QFETCH(QByteArray, brokenRules);
        QFETCH(QString, spoken);
        // Stored as the strings "1" and "0", as the main window stores them.
        settings.setValue(SettingKeys::CorrectSpeech, correct);
        const QString folder = env.userListFolder();
        PronunciationRule german{QStringLiteral("clipboard"), QStringLiteral("Zwischenablage"),
                                 PronunciationRule::Kind::WholeWord, false, QStringLiteral("de")};
        // The same word with another replacement but language "en". If it were applied to the
        // German voice, "board" would be heard.
        PronunciationRule english = german;
        english.spoken = QStringLiteral("board");
        english.language = QStringLiteral("en");
        QString why;
        // On failure Write fills why, which becomes the failure message.
        QVERIFY2(PronunciationFiles::Write(folder, {german, english}, why), qPrintable(why));
        // Overwrites two of the files that Write has just made, after Write, so the rules file is
        // the one left broken.
        if (!brokenRules.isEmpty()) {
            // A hand-edited pair: language.dat with a record, the rules file spoilt.
            WriteFile(folder + QStringLiteral("/language.dat"), "clipboard,zwischenablage\r\n");
            WriteFile(folder + QStringLiteral("/language.rules.json"), brokenRules);
        }
        auto reader = session();
        reader->SpeakClipboard(); // with the first voice, a German one
        QCOMPARE(voice().spokenTexts(), QStringList{spoken});
        const QString fault = text("snipvox_listFailed").section(u'%', 0, 0);
        // The list fault shows in the status only in the row with the broken file.
        QCOMPARE(reader->status().startsWith(fault), !brokenRules.isEmpty());
        // env lives across all tests, so the hand-written record is removed here.
        QFile::remove(folder + QStringLiteral("/language.dat"));
    }

    void windowButtons()
    {
        auto reader = session();
        SnipvoxWindow window(*reader, texts);
        window.show();
        // Unnamed lists controls that have no accessible name; none may be left.
        QCOMPARE(AccessibleControls::Unnamed(&window), QStringList()); // for a screen reader
        const auto button = [&window](const char *name) {
            return window.findChild<QPushButton *>(QLatin1String(name));
        };
        auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
        auto *shown = window.findChild<QPlainTextEdit *>(QStringLiteral("txtText"));
        QCOMPARE(window.windowTitle(), text("snipvox_caption"));
        QCOMPARE(button("cmdSpeak")->text(), text("snipvox_speak"));
        QCOMPARE(button("cmdPause")->text(), text("snipvox_pause"));
        QCOMPARE(button("cmdStop")->text(), text("snipvox_stop"));

        // Speak reads the clipboard as it is now.
        clipboard = QStringLiteral("Second text");
        QTest::mouseClick(button("cmdSpeak"), Qt::LeftButton);
        // texts().last() is the last text handed to the fake, so this is what the click made it
        // speak.
        QCOMPARE(voice().texts().last()->joined(), QStringLiteral("Second text"));
        QCOMPARE(shown->toPlainText(), QStringLiteral("Second text"));
        // The click also stops what was playing before; only its presence is checked, not its
        // place in the order.
        QVERIFY(voice().calls().contains(QStringLiteral("Stop()")));

        // Pause toggles: the first click pauses and shows the pause text, the second resumes and
        // puts the session's own status back.
        QTest::mouseClick(button("cmdPause"), Qt::LeftButton);
        QVERIFY(voice().paused());
        QCOMPARE(status->text(), text("StatusBar_pause"));
        QTest::mouseClick(button("cmdPause"), Qt::LeftButton);
        QVERIFY(!voice().paused());
        QCOMPARE(status->text(), reader->status());
        QVERIFY(status->text() != text("StatusBar_pause"));

        // Clears the recorded calls, so the next comparison sees only what the Stop click did.
        voice().takeCalls();
        QTest::mouseClick(button("cmdStop"), Qt::LeftButton);
        QCOMPARE(voice().calls(), QStringList{QStringLiteral("Stop()")});
        QCOMPARE(status->text(), text("snipvox_stopped"));
    }

    void spokenWordIsMarked()
    {
        clipboard = QStringLiteral("One two\r\nthree");
        auto reader = session();
        SnipvoxWindow window(*reader, texts);
        reader->SpeakClipboard();
        auto *shown = window.findChild<QPlainTextEdit *>(QStringLiteral("txtText"));
        // markWord takes twice the character position. "One two\r\n" is 9 characters, so "three"
        // starts at 9 and is marked with 18.
        window.markWord(2 * 9); // "three", behind CR LF
        QCOMPARE(shown->textCursor().selectedText(), QStringLiteral("three"));
        // "two" starts at character 4, hence 8.
        window.markWord(2 * 4);
        QCOMPARE(shown->textCursor().selectedText(), QStringLiteral("two"));
        window.markWord(2 * 400); // past the end: nothing moves
        QCOMPARE(shown->textCursor().selectedText(), QStringLiteral("two"));
    }

    // A second start of the real program hands over to the running instance and ends.
    void secondStartHandsOver()
    {
        // The name is made from "snipvox" and lies in TMPDIR. The child process inherits TMPDIR
        // from qputenv in initTestCase(), so it looks up the same socket.
        SingleInstance running(SingleInstance::NameFor(QStringLiteral("snipvox")));
        QCOMPARE(running.start("speak"), SingleInstance::Role::First);
        // Set up before the second process starts, so the message cannot arrive unseen.
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        QProcess second;
        second.setProgram(QStringLiteral(PARLORA_RUNTIME_DIR "/snipvox"));
        second.start();
        QVERIFY(second.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // QTRY keeps the event loop running while it waits, so the running instance can accept the
        // connection and emit messageReceived.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // Exactly one message, and it carries "speak".
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("speak"));
    }

    void socketLeftBehindIsTakenOver()
    {
        const QString name = SingleInstance::NameFor(QStringLiteral("stale"));
        // A plain file already sits at the socket's path in the TMPDIR folder; start() must still
        // return First and take the path over.
        QFile leftover(QDir::temp().filePath(name));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        SingleInstance instance(name);
        QCOMPARE(instance.start("speak"), SingleInstance::Role::First);
    }
};

QTEST_MAIN(TestSnipvox)
#include "tst_snipvox.moc"
