// The main window's language chooser, About box, manual, updater, clipboard reader and web
// links, reached through their menu entries and shortcuts.
#include "MainWindowHarness.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/LanguageDialog.h"
#include "settings/SpeechChoice.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace
{
// Runs `answer` on the next modal dialog once it is open, so that a command that shows one
// returns; a dialog that never opens fails the test instead of hanging it.
template <typename Dialog> void WhenModal(std::function<void(Dialog &)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, attempts] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*attempts > 200) {
                poll->deleteLater();
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                QFAIL("the dialog did not open");
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
        // An answer that did not close it must not hang the test.
        QTimer::singleShot(2000, dialog, [dialog] {
            if (dialog->isVisible()) {
                dialog->reject();
                QFAIL("the dialog stayed open");
            }
        });
    });
    poll->start();
}
} // namespace

class TestMainWindowHelp : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

    QString inProgram(const QString &name) const { return env.programFolder() + u'/' + name; }
    static void activate(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        env.writeFile(QStringLiteral("Handbuch.pdf"), "%PDF-1.4 de");
        env.writeFile(QStringLiteral("Manual.pdf"), "%PDF-1.4 en");
    }

    void entriesAreEnabled()
    {
        MainWindowHarness h(env, settings);
        h.load();
        for (const char *name :
             {"mnuLanguageSettings", "mnuSnipvox", "mnuGetMoreTools", "mnuHelp",
              "mnuSearchForUpdates", "mnuGetMoreVoices", "mnuSubmitBugReport", "mnuAbout"})
            QVERIFY2(h.action(name)->isEnabled(), name);
    }

    // F1 opens the manual of the interface language, with the German one for the others.
    void f1OpensTheManual_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("manual");
        QTest::newRow("deutsch") << "deutsch"
                                 << "Handbuch.pdf";
        QTest::newRow("english") << "english"
                                 << "Manual.pdf";
    }
    void f1OpensTheManual()
    {
        QFETCH(QString, language);
        QFETCH(QString, manual);
        settings.setLanguage(language);
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        activate(window);
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(h.launcher.urls, QList<QUrl>{QUrl::fromLocalFile(inProgram(manual))});
        QVERIFY(h.prompts.asked().isEmpty());
    }

    void missingManualSaysSo()
    {
        env.writeFile(QStringLiteral("shareware.ini"), "[shareware]\r\nManualFile=Gone.pdf\r\n");
        MainWindowHarness h(env, settings);
        h.load();
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuHelp")->trigger();
        QVERIFY(h.launcher.urls.isEmpty());
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QStringLiteral("Parlora"));
        QCOMPARE(asked.first().text,
                 h.text(QStringLiteral("manual_missing"))
                     .replace(QStringLiteral("%1"), inProgram(QStringLiteral("Gone.pdf"))));
        QFile::copy(QStringLiteral(PARLORA_RUNTIME_DIR "/shareware.ini"),
                    inProgram(QStringLiteral("shareware.ini.new")));
        QFile::remove(inProgram(QStringLiteral("shareware.ini")));
        QFile::rename(inProgram(QStringLiteral("shareware.ini.new")),
                      inProgram(QStringLiteral("shareware.ini")));
    }

    void updaterGetsNameAndVersion()
    {
        MainWindowHarness h(env, settings);
        h.load();
        h.action("mnuSearchForUpdates")->trigger();
        QCOMPARE(h.launcher.starts.size(), 1);
        QCOMPARE(h.launcher.starts.first().program, inProgram(QStringLiteral("novafetch")));
        QCOMPARE(h.launcher.starts.first().arguments,
                 (QStringList{QStringLiteral("Parlora"), QStringLiteral("1.32")}));
        QVERIFY(h.prompts.asked().isEmpty());
    }

    void updaterThatCannotStartSaysWhy()
    {
        MainWindowHarness h(env, settings);
        h.load();
        h.launcher.startSucceeds = false;
        h.launcher.startError = QStringLiteral("Permission denied");
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuSearchForUpdates")->trigger();
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text,
                 h.text(QStringLiteral("updater_failed"))
                     .replace(QStringLiteral("%1"), QStringLiteral("Permission denied")));
    }

    void snipvoxStartsWithTheVoiceChosenNow()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        auto *voices = h.child<QComboBox>("Combo2");
        QVERIFY(voices->count() > 1);
        voices->setCurrentIndex(1);
        h.child<QSlider>("Slider1")->setValue(h.child<QSlider>("Slider1")->minimum() + 3);
        h.action("mnuSnipvox")->trigger();
        QCOMPARE(h.launcher.starts.size(), 1);
        QCOMPARE(h.launcher.starts.first().program, inProgram(QStringLiteral("snipvox")));
        QVERIFY(h.launcher.starts.first().arguments.isEmpty());
        const SpeechChoice stored = SpeechChoice::read(settings);
        QCOMPARE(stored.voice, voices->currentText());
        QCOMPARE(stored.speed, h.child<QSlider>("Slider1")->value());
        QCOMPARE(stored.volume, h.child<QSlider>("Slider2")->value());
        QCOMPARE(stored.pitch, h.child<QSlider>("Slider3")->value());
        QVERIFY(h.prompts.asked().isEmpty());
        Q_UNUSED(window);
    }

    void snipvoxThatCannotStartSaysWhy()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*ungespeichert"));
        h.launcher.startSucceeds = false;
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuSnipvox")->trigger();
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().icon, Prompts::NoIcon);
        QCOMPARE(asked.first().buttons, Prompts::Buttons(Prompts::Ok));
        QCOMPARE(asked.first().title, QStringLiteral("Parlora"));
        QCOMPARE(
            asked.first().text,
            QStringLiteral("Snipvox konnte nicht gestartet werden: No such file or directory"));
        QCOMPARE(window.document().text(), QStringLiteral("ungespeichert"));
    }

    // The pages open without a question, unsaved text or not, and the text stays.
    void webLinks_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("url");
        QTest::newRow("more tools") << "mnuGetMoreTools"
                                    << "https://www.quenlow.com/parlora/getmoretools/";
        QTest::newRow("more voices") << "mnuGetMoreVoices"
                                     << "https://www.quenlow.com/parlora/getmorevoices/";
        QTest::newRow("bug report") << "mnuSubmitBugReport"
                                    << "https://www.quenlow.com/submit_bug/";
    }
    void webLinks()
    {
        QFETCH(QString, entry);
        QFETCH(QString, url);
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*ungespeichert"));
        const bool modified = window.document().isModified();
        h.action(qPrintable(entry))->trigger();
        QCOMPARE(h.launcher.urls, QList<QUrl>{QUrl(url)});
        QVERIFY(h.prompts.asked().isEmpty());
        QCOMPARE(window.document().text(), QStringLiteral("ungespeichert"));
        QCOMPARE(window.document().isModified(), modified);
    }

    void f12ShowsTheAboutBoxUntilAKey()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        activate(window);
        bool shown = false;
        WhenModal<AboutDialog>([&shown](AboutDialog &about) {
            shown = about.isVisible() &&
                    about.findChild<QTimer *>(QStringLiteral("Timer1"))->isActive();
            QTest::keyClick(about.focusWidget() ? about.focusWidget() : &about, Qt::Key_Shift);
        });
        QTest::keyClick(&window, Qt::Key_F12);
        QVERIFY(shown);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Switching to English through the dialog changes every text of the window at once.
    void languageDialogSwitchesTheWindow()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        QCOMPARE(h.action("mnuFile")->text(), QStringLiteral("&Datei"));
        WhenModal<LanguageDialog>([](LanguageDialog &dialog) {
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("List1"));
            list->setCurrentItem(
                list->findItems(QStringLiteral("english"), Qt::MatchExactly).value(0));
            dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
        h.prompts.answerMessage(Prompts::Ok);
        h.action("mnuLanguageSettings")->trigger();
        QCOMPARE(settings.language(), QStringLiteral("english"));
        QCOMPARE(h.prompts.takeAsked().first().text,
                 QStringLiteral("The language has been changed."));
        QCOMPARE(h.action("mnuFile")->text(), QStringLiteral("&File"));
        QCOMPARE(h.action("mnuAbout")->text(), QStringLiteral("&About Parlora..."));
        QCOMPARE(h.child<QComboBox>("Combo1")->itemText(0), QStringLiteral("All voices"));
        Q_UNUSED(window);
    }
};

QTEST_MAIN(TestMainWindowHelp)
#include "tst_mainwindowhelp.moc"
