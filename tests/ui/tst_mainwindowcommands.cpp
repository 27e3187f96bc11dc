// Menus, shortcuts, the toolbar, F4 and the clipboard commands.
#include "EditorSelection.h"
#include "mainwindow/CommandTable.h"
#include "MainWindowHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

// The harness builds a fresh main window in each test; only the environment and the settings store
// are shared.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        // Clearing the system clipboard keeps one test's text from leaking into the next test's
        // paste.
        QGuiApplication::clipboard()->clear();
    }

    void menusHoldTheirEntries_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries"); // "-" for a separator
        // Entries are listed by object name in menu order, with "-" where a separator sits.
        QTest::newRow("file") << "mnuFile"
                              << QStringList{
                                     "mnuNew",    "mnuOpen",           "mnuSave", "mnuSaveAs", "-",
                                     "mnuExport", "mnuExportChapters", "-",       "mnuClose"};
        QTest::newRow("edit") << "mnuEdit"
                              << QStringList{"mnuCut",
                                             "mnuCopy",
                                             "mnuPaste",
                                             "mnuDelete",
                                             "-",
                                             "mnuGoToChapter",
                                             "-",
                                             "mnuLanguageSettings",
                                             "mnuProgramSettings"};
        QTest::newRow("action") << "mnuAction"
                                << QStringList{"mnuSpeak",           "mnuStop",
                                               "mnuPause",           "-",
                                               "mnuSpeakFromCursor", "mnuPreviousSentence",
                                               "mnuNextSentence"};
        QTest::newRow("tools") << "mnuTools"
                               << QStringList{"mnuPronunciation", "-", "mnuSnipvox", "-",
                                              "mnuGetMoreTools"};
        QTest::newRow("help") << "mnuAboutnHelp" << QStringList{"mnuHelp", "mnuSearchForUpdates",
                                                                "-",       "mnuGetMoreVoices",
                                                                "-",       "mnuSubmitBugReport",
                                                                "mnuAbout"};
    }
    void menusHoldTheirEntries()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        MainWindowHarness h(env, settings);
        h.load();
        QStringList found;
        // Separators have no useful object name, so they are recorded as "-" to compare positions.
        for (const QAction *a : h.window->findChild<QMenu *>(menu)->actions())
            found << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(found, entries);
    }

    void everyCommandIsEnabled()
    {
        // But those that need the chapters of a book.
        MainWindowHarness h(env, settings);
        h.load();
        const QStringList chapters{"mnuGoToChapter", "mnuExportChapters"};
        for (const Command &command : MainWindowCommands()) {
            if (command.menu)
                QCOMPARE(h.child<QAction>(command.name)->isEnabled(),
                         !chapters.contains(QLatin1String(command.name)));
        }
        // Toolbar action indices: 0 new, 1 open, 2 save, 4 speak, 5 stop, 6 pause, 9 export; 3, 7
        // and 8 are separators.
        for (int button : {0, 1, 2, 4, 5, 6, 9})
            QVERIFY(h.child<QToolBar>("Toolbar1")->actions().at(button)->isEnabled());
    }

    void shortcutsRunTheirCommands_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("expected");
        // "question" means the save-changes question, "open" the open dialog, "save" the save
        // dialog; Ctrl+E exports and so asks for a file name too.
        QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << "question";
        QTest::newRow("Ctrl+O") << QKeySequence(Qt::CTRL | Qt::Key_O) << "open";
        QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << "save";
        QTest::newRow("Ctrl+E") << QKeySequence(Qt::CTRL | Qt::Key_E) << "save";
        QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << "speak";
        QTest::newRow("F6") << QKeySequence(Qt::Key_F6) << "stop";
        QTest::newRow("F7") << QKeySequence(Qt::Key_F7) << "pause";
    }
    void shortcutsRunTheirCommands()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, expected);
        MainWindowHarness h(env, settings);
        // The text after the prefix becomes the document, and the window treats it as unsaved,
        // which is why Open first asks about the changes.
        auto &window = h.load(QStringLiteral("*SPEAK*Text"));
        window.show();
        // Shortcuts only reach an active window, so the test waits until the window really is
        // active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *doc = h.child<QPlainTextEdit>("Doc");
        doc->setFocus();
        // Each prompt the shortcut should raise gets its answer queued beforehand; pending() == 0
        // afterwards proves the prompt was really asked.
        if (expected == u"question")
            h.prompts.answerMessage(Prompts::Cancel);
        else if (expected == u"open") {
            h.prompts.answerMessage(Prompts::No); // the document is modified
            // An empty name answers the dialog, so no file is opened or saved.
            h.prompts.answerOpen(QString());
        } else if (expected == u"save") {
            h.prompts.answerSave(QString());
        }
        QTest::keySequence(&window, keys);
        QCOMPARE(h.prompts.pending(), 0);
        QCOMPARE(window.speaks, int(expected == u"speak"));
        QCOMPARE(window.stops, int(expected == u"stop"));
        QCOMPARE(window.pauses, int(expected == u"pause"));
    }

    void toolbarDispatchesByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // Indices start at 1: index n runs toolbar action n - 1, so 4, 8 and 9 land on separators
        // and 11 falls outside and does nothing.
        QTest::newRow("1 new") << 1 << "question";
        QTest::newRow("2 open") << 2 << "question,open";
        QTest::newRow("3 save without a name") << 3 << "save";
        QTest::newRow("4 separator") << 4 << "";
        QTest::newRow("5 speak") << 5 << "speak";
        QTest::newRow("6 stop") << 6 << "stop";
        QTest::newRow("7 pause") << 7 << "pause";
        QTest::newRow("8 separator") << 8 << "";
        QTest::newRow("9 separator") << 9 << "";
        QTest::newRow("10 export") << 10 << "save";
        QTest::newRow("outside") << 11 << "";
    }
    void toolbarDispatchesByIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*geändert"));
        // "question,open" splits into two steps, so the open row queues two answers.
        const QStringList steps = expected.split(u',', Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            if (step == u"question")
                h.prompts.answerMessage(Prompts::No);
            else if (step == u"open")
                h.prompts.answerOpen(QString());
            else if (step == u"save")
                h.prompts.answerSave(QString());
        }
        window.onToolbarButtonClicked(index);
        QCOMPARE(h.prompts.pending(), 0);
        QCOMPARE(window.speaks, int(steps.contains(u"speak")));
        QCOMPARE(window.stops, int(steps.contains(u"stop")));
        QCOMPARE(window.pauses, int(steps.contains(u"pause")));
        // When the question comes first, answering No may let the document be replaced, so the
        // text is only checked in the other rows.
        if (steps.isEmpty() || steps.first() != u"question")
            QCOMPARE(window.document().text(), QStringLiteral("geändert"));
    }

    void toolbarButtonsClickThrough()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*x"));
        window.show();
        auto *toolbar = h.child<QToolBar>("Toolbar1");
        const QList<QAction *> buttons = toolbar->actions();
        // The seven buttons that run commands must each have an icon.
        for (int i : {0, 1, 2, 4, 5, 6, 9})
            QVERIFY(!buttons.at(i)->icon().availableSizes().isEmpty());
        // Action 4 is Speak and action 2 is Save; with no file name, Save asks only for a name.
        QTest::mouseClick(toolbar->widgetForAction(buttons.at(4)), Qt::LeftButton);
        QCOMPARE(window.speaks, 1);
        h.prompts.answerSave(QString());
        QTest::mouseClick(toolbar->widgetForAction(buttons.at(2)), Qt::LeftButton);
        QCOMPARE(h.prompts.asked().size(), 1);
        QCOMPARE(h.prompts.asked().at(0).kind, ScriptedPrompts::Kind::Save);
    }

    void f4OpensProgramFolder_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // F4 opens the program folder with any mix of Shift and Ctrl; F3 is a control row that
        // must open nothing.
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F4") << int(Qt::Key_F4) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+F4")
            << int(Qt::Key_F4) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::NoModifier) << false;
    }
    void f4OpensProgramFolder()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window must catch F4 whichever of these three controls has focus.
        for (const char *target : {"Doc", "Combo2", "Slider1"}) {
            h.launcher.urls.clear();
            h.child<QWidget>(target)->setFocus();
            for (int press = 0; press < 3; ++press) {
                // The platform hands a press to the open popup (F4 opens and closes the voice
                // list's drop-down), else to the window, which passes it to the focus.
                QWidget *popup = QApplication::activePopupWidget();
                QTest::keyClick(popup ? popup->windowHandle() : window.windowHandle(), Qt::Key(key),
                                Qt::KeyboardModifiers(modifiers));
            }
            // Three presses give three launches of the program folder URL, or none for F3.
            const QList<QUrl> expected(opens ? 3 : 0, QUrl::fromLocalFile(env.programFolder()));
            QCOMPARE(h.launcher.urls, expected);
            // The focused control still got every press: open, closed, open again.
            const bool dropDown = QByteArrayView(target) == "Combo2" && key == Qt::Key_F4 &&
                                  modifiers == Qt::NoModifier;
            QCOMPARE(QApplication::activePopupWidget() != nullptr, dropDown);
            // The drop-down is closed so the next control starts without a popup taking its key
            // presses.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        // The folder is opened as a URL; nothing is started as a program.
        QVERIFY(h.launcher.starts.isEmpty());
    }

    void clipboardKeysInTheDocumentRunTheCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("clipboard");
        // The document "eins\r\nzwei" becomes "eins", a paragraph break, "zwei" in the editor;
        // selecting 5 characters from position 2 takes "ns\nzw".
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "mnuCopy"
                                << "eins\r\nzwei"
                                << "ns\nzw";
        // Cut removes "ns\nzw", leaving "ei" + "ei" = "eiei".
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "mnuCut"
                                << "eiei"
                                << "ns\nzw";
        // Paste replaces the selection with the clipboard text: "ei" + "neu\r\nes" + "ei".
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << "mnuPaste"
                                << "eineu\r\nesei"
                                << "neu\r\nes";
    }
    void clipboardKeysInTheDocumentRunTheCommands()
    {
        QFETCH(int, key);
        QFETCH(QString, command);
        QFETCH(QString, document);
        QFETCH(QString, clipboard);
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*eins\r\nzwei"));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QGuiApplication::clipboard()->setText(QStringLiteral("neu\r\nes"));
        auto *doc = h.child<QPlainTextEdit>("Doc");
        doc->setFocus();
        Select(doc, 2, 5);
        // The spy checks the key went through the menu action once, not only through the editor's
        // built-in handling.
        QSignalSpy ran(h.action(qPrintable(command)), &QAction::triggered);
        QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(ran.count(), 1);
        QCOMPARE(window.document().text(), document);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void copyPutsSelectionOnClipboard()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*eins\r\nzwei"));
        // Marking the document clean lets the title show that Copy does not modify it.
        window.document().markClean();
        auto *doc = h.child<QPlainTextEdit>("Doc");
        Select(doc, 2, 5);
        h.action("mnuCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ns\nzw")); // LF, as here
        QCOMPARE(window.windowTitle(), QStringLiteral("Parlora"));
        // Copying an empty selection leaves the clipboard empty, replacing the earlier text.
        Select(doc, 3, 0);
        window.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void cutPasteDelete_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("clipboardBefore");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("clipboardAfter");
        // Every row starts from "BaumHaus" with "Baum" selected; cut leaves "Haus" and puts "Baum"
        // on the clipboard.
        QTest::newRow("cut") << "mnuCut"
                             << "alt"
                             << "Haus"
                             << "Baum";
        // Paste leaves the clipboard as it was.
        QTest::newRow("paste") << "mnuPaste"
                               << "Maus\r\nFalle"
                               << "Maus\r\nFalleHaus"
                               << "Maus\r\nFalle";
        // Pasting with an empty clipboard still removes the selection.
        QTest::newRow("paste, empty clipboard") << "mnuPaste"
                                                << ""
                                                << "Haus"
                                                << "";
        // Delete removes the selection without touching the clipboard.
        QTest::newRow("delete") << "mnuDelete"
                                << "alt"
                                << "Haus"
                                << "alt";
    }
    void cutPasteDelete()
    {
        QFETCH(QString, command);
        QFETCH(QString, clipboardBefore);
        QFETCH(QString, document);
        QFETCH(QString, clipboardAfter);
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*BaumHaus"));
        window.document().markClean();
        if (clipboardBefore.isEmpty())
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(clipboardBefore);
        Select(h.child<QPlainTextEdit>("Doc"), 0, 4);
        h.child<QAction>(qPrintable(command))->trigger();
        QCOMPARE(window.document().text(), document);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
        // Each of these commands changes the text, so the title gains an asterisk.
        QCOMPARE(window.windowTitle(), QStringLiteral("Parlora*"));
        // The status bar counts characters of the document text, CRLF as two: "Maus\r\nFalleHaus"
        // gives 15, "Haus" gives 4.
        QCOMPARE(h.child<QStatusBar>("StatusBar1")->currentMessage(),
                 QStringLiteral("Zeichen: %1").arg(document.size()));
    }

    // Hovering a menu entry would normally replace the status bar text with the entry's status
    // tip; the character count for "abc" must stay.
    void menuHoverKeepsStatusText()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*abc"));
        window.show();
        h.action("mnuNew")->showStatusText(&window);
        QCOMPARE(h.child<QStatusBar>("StatusBar1")->currentMessage(), QStringLiteral("Zeichen: 3"));
    }
};

QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
