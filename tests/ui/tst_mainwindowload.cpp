// The main window's controls, load steps, command line and closing.
#include "MainWindowHarness.h"
#include "program/CommandLine.h"
#include "TestFiles.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

using Twips::place;

// Every slot builds a fresh MainWindowHarness over the shared environment and settings. The
// temporary folder holds the files that the command-line tests open and save, and it lives as long
// as the test object.
class TestMainWindowLoad : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    QTemporaryDir dir;

    QString controls(const char *key)
    {
        return settings.read(QStringLiteral("controls"), QLatin1String(key),
                             QStringLiteral("<none>"));
    }

private Q_SLOTS:
    void init() { settings.deleteAll(); }

    // The voice information box grows to fit its longest language name
    // (tst_mainwindowtexts); its heading and captions stay.
    void controlsSitAtTheirPlaces_data()
    {
        // The rectangles are given in twips through Twips::place. Each row pairs a widget's object
        // name with the geometry it must have after load.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("imgSide") << "imgSide" << place(7080, 0, 1695, 855);
        QTest::newRow("Combo1") << "Combo1" << place(120, 240, 2415, 315);
        QTest::newRow("Combo2") << "Combo2" << place(120, 600, 2415, 315);
        QTest::newRow("Shape2") << "Shape2" << place(120, 1080, 2415, 255);
        QTest::newRow("Label4") << "Label4" << place(140, 1110, 2295, 255);
        QTest::newRow("Label5") << "Label5" << place(145, 1350, 975, 255);
        QTest::newRow("Label6") << "Label6" << place(150, 1560, 855, 255);
        QTest::newRow("Label1") << "Label1" << place(120, 2280, 2535, 375);
        QTest::newRow("Slider1") << "Slider1" << place(120, 2520, 2415, 375);
        QTest::newRow("Label2") << "Label2" << place(120, 2880, 2535, 375);
        QTest::newRow("Slider2") << "Slider2" << place(120, 3120, 2415, 375);
        QTest::newRow("Label3") << "Label3" << place(120, 3480, 2535, 375);
        QTest::newRow("Slider3") << "Slider3" << place(120, 3720, 2415, 375);
        QTest::newRow("chkOnlyReadSelText") << "chkOnlyReadSelText" << place(120, 4200, 2415, 255);
        QTest::newRow("chkDoSelText") << "chkDoSelText" << place(120, 4440, 2415, 255);
        QTest::newRow("Frame1") << "Frame1" << place(0, 0, 8895, 6135);
        QTest::newRow("roSplitterBar1") << "roSplitterBar1" << place(0, 0, 8880, 6135);
    }
    // Finds the widget by object name anywhere below the window. The QVERIFY comes first, so a
    // renamed widget fails clearly instead of being dereferenced as null.
    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        MainWindowHarness h(env, settings);
        h.load();
        const auto *w = h.window->findChild<QWidget *>(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), place);
    }

    // The window's minimum and maximum sizes must match and there must be no maximize button, so
    // only the splitter between Doc and Frame2 can change layout.
    void windowIsFixedWithSplitterPanes()
    {
        MainWindowHarness h(env, settings);
        auto &window = h.load();
        window.show();
        QCOMPARE(window.centralWidget()->width(), 592);
        QCOMPARE(window.height() - window.menuBar()->height(), 484);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(h.child<QToolBar>("Toolbar1")->height(), 56);
        QCOMPARE(h.child<QStatusBar>("StatusBar1")->height(), 17);

        auto *splitter = h.child<QSplitter>("roSplitterBar1");
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0), h.child<QWidget>("Doc"));
        QCOMPARE(splitter->widget(1), h.child<QWidget>("Frame2"));
        // The first pane must be within two pixels of 5915 twips / 15, which is 394 pixels. The
        // tolerance allows for rounding.
        QVERIFY(qAbs(splitter->sizes().at(0) - 5915 / 15) <= 2);
        QCOMPARE(window.windowTitle(), QStringLiteral("Parlora"));
        QVERIFY(!window.windowIcon().availableSizes().isEmpty());
    }

    // The language is stored before the harness exists. The load must store the program folder
    // under data/path and come up in English without any report.
    void loadStoresProgramFolderAndReadsLanguage()
    {
        settings.write("data", "language", "english");
        MainWindowHarness h(env, settings);
        h.load();
        QCOMPARE(settings.read("data", "path", {}), env.programFolder());
        QCOMPARE(h.texts.CurrentLanguage(), QStringLiteral("english"));
        QCOMPARE(h.action("mnuFile")->text(), QStringLiteral("&File"));
        QVERIFY(h.reporter.shown.isEmpty());
        // The file filter is made before the language is read again, and then kept.
        h.prompts.answerOpen(QString());
        // An empty answer to the open dialog cancels it. The test needs only the filter it was
        // shown.
        h.window->openDocument();
        QVERIFY(h.prompts.asked().at(0).filter.startsWith(
            QStringLiteral("Alle lesbaren Dokumente (*.txt ")));
    }

    // Two failures happen during one load: a bad stored check-box state and a command-line file in
    // a missing folder. Only one report must appear, carrying number 76.
    void lastErrorOfTheLoadIsReported()
    {
        settings.write("controls", "chkDoSelText", "x");
        MainWindowHarness h(env, settings);
        h.load(dir.filePath(QStringLiteral("fehlt/brief.txt")));
        QCOMPARE(h.reporter.shown.size(), 1);
        QCOMPARE(h.reporter.shown.at(0).Number, 76);
    }

    // With nothing stored, the filter combo shows all three entries with the first selected. The
    // voice combo then lists four voices with Anna current, and the speech engine's voice must
    // match.
    void emptyStoreSelectsFirstFilterAndVoice()
    {
        MainWindowHarness h(env, settings);
        h.load();
        QCOMPARE(h.child<QComboBox>("Combo1")->count(), 3);
        QCOMPARE(h.child<QComboBox>("Combo1")->currentIndex(), 0);
        QCOMPARE(h.child<QComboBox>("Combo2")->count(), 4);
        QCOMPARE(h.child<QComboBox>("Combo2")->currentText(), QStringLiteral("Anna"));
        QCOMPARE(h.voice.CurrentVoice(), 1);
        QVERIFY(!h.child<QCheckBox>("chkOnlyReadSelText")->isChecked());
        QCOMPARE(h.child<QLabel>("lblSex")->text(), QStringLiteral("weiblich"));
        // Anna's speed 100..300: the slider reaches one above.
        QCOMPARE(h.child<QSlider>("Slider1")->maximum(), 301);
    }

    // Each row gives the stored strings for the two check boxes, the filter index and the voice
    // index, followed by the voices the filter must leave and the one selected. For example,
    // filter "1" leaves Bernd and David, and voice "1" picks David. Filter "-1" leaves an empty
    // list.
    void restoresControlStates_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("current");
        QTest::newRow("male, second") << "1"
                                      << "0"
                                      << "1"
                                      << "1" << QStringList{"Bernd", "David"} << "David";
        QTest::newRow("female, first") << "0"
                                       << "1"
                                       << "2"
                                       << "0" << QStringList{"Anna", "Clara"} << "Anna";
        QTest::newRow("no filter chosen") << "0"
                                          << "0"
                                          << "-1"
                                          << "-1" << QStringList{} << "";
    }
    void restoresControlStates()
    {
        QFETCH(QString, only);
        QFETCH(QString, mark);
        QFETCH(QString, filter);
        QFETCH(QString, voice);
        QFETCH(QStringList, listed);
        QFETCH(QString, current);
        settings.write("controls", "chkOnlyReadSelText", only);
        settings.write("controls", "chkDoSelText", mark);
        settings.write("controls", "Combo1", filter);
        settings.write("controls", "Combo2", voice);
        MainWindowHarness h(env, settings);
        h.load();
        QVERIFY(h.reporter.shown.isEmpty());
        QCOMPARE(h.child<QCheckBox>("chkOnlyReadSelText")->isChecked(), only == u"1");
        QCOMPARE(h.child<QCheckBox>("chkDoSelText")->isChecked(), mark == u"1");
        auto *voices = h.child<QComboBox>("Combo2");
        QStringList names;
        for (int i = 0; i < voices->count(); ++i)
            names << voices->itemText(i);
        QCOMPARE(names, listed);
        QCOMPARE(voices->currentText(), current);
        // When a voice is current, the last SelectVoice call on voice2 must carry that voice's
        // index as the window's voices() reports it.
        if (!current.isEmpty())
            QCOMPARE(
                h.voice2.callsNamed(QStringLiteral("SelectVoice")).last(),
                QStringLiteral("SelectVoice(%1)").arg(h.window->voices().GetVoiceIndex(current)));
    }

    // Each row stores one bad value and names the error number it must report (0 means no report).
    // It also says whether the voice stored as 1 is still restored. Blanks around " 1 " are
    // accepted.
    void badControlStateIsReportedAndEndsTheRestore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("voiceRestored");
        QTest::newRow("check box not a number") << "chkOnlyReadSelText"
                                                << "ja" << 13 << false;
        QTest::newRow("check box out of range") << "chkDoSelText"
                                                << "7" << 380 << false;
        QTest::newRow("filter index out of range") << "Combo1"
                                                   << "3" << 380 << false;
        QTest::newRow("voice index out of range") << "Combo2"
                                                  << "9" << 380 << false;
        QTest::newRow("overflow") << "Combo2"
                                  << "70000" << 6 << false;
        QTest::newRow("blanks around a number") << "Combo2"
                                                << " 1 " << 0 << true;
    }
    void badControlStateIsReportedAndEndsTheRestore()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, number);
        QFETCH(bool, voiceRestored);
        // Combo2 is stored as 1 first. A row that writes Combo2 itself overwrites it.
        settings.write("controls", "Combo2", "1");
        settings.write("controls", key, value);
        MainWindowHarness h(env, settings);
        h.load();
        if (number == 0) {
            QVERIFY(h.reporter.shown.isEmpty());
        } else {
            QCOMPARE(h.reporter.shown.size(), 1);
            QCOMPARE(h.reporter.shown.at(0).Number, number);
        }
        // The steps after a failing one are skipped.
        QCOMPARE(h.child<QComboBox>("Combo2")->currentIndex() == 1, voiceRestored);
    }

    // With no voices at all, an absent index or index 0 passes silently. Index 2 is reported once.
    void noVoicesAtAllIsNoError_data()
    {
        QTest::addColumn<QString>("storedVoice");
        QTest::addColumn<int>("reports");
        QTest::newRow("nothing stored") << QString() << 0;
        QTest::newRow("first entry") << "0" << 0;
        QTest::newRow("a later entry") << "2" << 1;
    }
    void noVoicesAtAllIsNoError()
    {
        QFETCH(QString, storedVoice);
        QFETCH(int, reports);
        if (!storedVoice.isEmpty())
            settings.write("controls", "Combo2", storedVoice);
        MainWindowHarness h(env, settings);
        // The voice list is emptied before load, so the voice combo is filled from nothing.
        h.voice.voices().clear();
        h.load();
        QCOMPARE(h.child<QComboBox>("Combo2")->count(), 0);
        QCOMPARE(h.reporter.shown.size(), reports);
    }

    void missingSoundCardIsReportedWhileLoading_data()
    {
        QTest::addColumn<bool>("badState");
        QTest::newRow("alone") << false;
        // The sound report replaces the earlier error: only one report.
        QTest::newRow("after a failed restore") << true;
    }
    // A file holding "Text" is opened from the command line. whileShown records the window's
    // visibility and document at the moment the report appears. In the second row a bad Combo1
    // value also fails the restore, yet only one report may appear.
    void missingSoundCardIsReportedWhileLoading()
    {
        QFETCH(bool, badState);
        if (badState)
            settings.write("controls", "Combo1", "x");
        const QString file = dir.filePath(QStringLiteral("vorher.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Text");
        f.close();
        MainWindowHarness h(env, settings);
        h.soundCard = false;
        bool visibleDuringReport = true;
        QString documentDuringReport = QStringLiteral("<not shown>");
        h.reporter.whileShown = [&] {
            visibleDuringReport = h.window->isVisible();
            documentDuringReport = h.window->document().text();
        };
        h.load(file);
        // The report comes before the command line's file is read.
        QVERIFY(documentDuringReport.isEmpty());
        QCOMPARE(h.window->document().text(), QStringLiteral("Text"));
        QCOMPARE(h.reporter.shown.size(), 1);
        // The missing sound card is reported with number 0 and a fixed description.
        QCOMPARE(h.reporter.shown.at(0).Number, 0);
        QCOMPARE(h.reporter.shown.at(0).Description,
                 QStringLiteral("Keine Soundkarte installiert."));
        // The report must come while the window is still hidden.
        QVERIFY(!visibleDuringReport);
    }

    // The first harness lives in its own block, so it is gone before side.gif is moved away.
    // Without the picture, the side image must be empty and the load must report nothing. The file
    // is moved back before the checks.
    void sideIcon()
    {
        {
            MainWindowHarness h(env, settings);
            h.load();
            const QPixmap side = h.child<QLabel>("imgSide")->pixmap();
            QCOMPARE(side.size(), QSize(113, 57));
        }
        const QString gif = env.resourcesFolder() + QStringLiteral("/side.gif");
        const QString moved = gif + QStringLiteral(".away");
        QVERIFY(QFile::rename(gif, moved));
        MainWindowHarness h(env, settings);
        h.load();
        QFile::rename(moved, gif);
        QVERIFY(h.child<QLabel>("imgSide")->pixmap().isNull());
        QVERIFY(h.reporter.shown.isEmpty());
    }

    // *SPEAK* marks the text to put in the document and *GO* asks for one spoken run. All markers
    // are removed from the text wherever they stand. For example, "*SPEAK*Hallo*GO*" gives "Hallo"
    // and one speak.
    void commandLineSpeaks_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("speaks");
        QTest::newRow("text only") << "*SPEAK*Hallo Welt"
                                   << "Hallo Welt" << 0;
        QTest::newRow("text and go") << "*SPEAK*Hallo*GO*"
                                     << "Hallo" << 1;
        QTest::newRow("markers anywhere") << "*GO*eins *SPEAK*zwei*SPEAK*"
                                          << "eins zwei" << 1;
        QTest::newRow("quotes stay") << "*SPEAK*\"Zitat\""
                                     << "\"Zitat\"" << 0;
    }
    // Command-line text makes an unnamed document marked as changed, shown by the "*" in the
    // title. The status bar counts its characters: "Hallo Welt" gives "Zeichen: 10".
    void commandLineSpeaks()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, document);
        QFETCH(int, speaks);
        MainWindowHarness h(env, settings);
        auto &window = h.load(commandLine);
        QCOMPARE(window.document().text(), document);
        QCOMPARE(window.speaks, speaks);
        QVERIFY(window.document().fileName().isEmpty());
        QCOMPARE(window.windowTitle(), QStringLiteral("Parlora*"));
        QCOMPARE(h.child<QStatusBar>("StatusBar1")->currentMessage(),
                 QStringLiteral("Zeichen: %1").arg(document.size()));
        QVERIFY(h.reporter.shown.isEmpty());
    }

    void commandLineOpensFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "Grüße Datei.txt";
        // As a desktop entry's %f hands it over: one argument, the quotes part of the name.
        QTest::newRow("quotes") << "Das \"Zitat\".txt";
        QTest::newRow("a quote alone") << "\"Anfang.txt";
    }
    // Copies the test document into a folder whose name has a blank and an umlaut, under each
    // row's awkward file name. Any file left from an earlier run is removed first, because
    // QFile::copy will not overwrite.
    void commandLineOpensFile()
    {
        QFETCH(QString, name);
        const QString folder = dir.filePath(QStringLiteral("mit Leerzeichen ä"));
        QDir().mkpath(folder);
        const QString path = folder + u'/' + name;
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(PARLORA_TEST_DATA "/doc-cp1252.txt"), path));
        // A file of the name without its quotes is not the one meant.
        const QString unquoted = folder + u'/' + QString(name).remove(u'"');
        if (unquoted != path)
            WriteFile(unquoted, "falsch");

        MainWindowHarness h(env, settings);
        // CommandLineText joins the program name and the path into one command line. The quotes
        // and blanks in the name must come out as one file argument.
        auto &window = h.load(CommandLineText({QStringLiteral("parlora"), path}));
        QCOMPARE(window.document().text(),
                 QStringLiteral("Grüße aus Köln – 10 €\r\nZweite Zeile\r\n"));
        // Opened from the command line the document is clean and saves back to its file.
        QCOMPARE(window.windowTitle(), QStringLiteral("Parlora"));
        QCOMPARE(window.document().fileName(), path);
        QVERIFY(h.reporter.shown.isEmpty());
        // The "!" is typed at the cursor. Checking the saved bytes starts with it shows where it
        // went.
        QTest::keyClicks(h.child<QPlainTextEdit>("Doc"), "!");
        QVERIFY(window.saveDocument());
        QCOMPARE(h.prompts.asked().size(), 0);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Single-byte umlauts follow the "!", so saving keeps the file's 8-bit encoding rather
        // than writing it anew in another one.
        QVERIFY(saved.readAll().startsWith("!Gr\xFC\xDF"
                                           "e"));
        // The file with the quote-less name must be left as written.
        if (unquoted != path)
            QCOMPARE(FileContents(unquoted), QByteArray("falsch"));
    }

    // A missing file named on the command line is not created by the load. The document stays
    // empty but takes the name, and the first save creates the file.
    void commandLineNamesMissingFile()
    {
        const QString path = dir.filePath(QStringLiteral("neu.txt"));
        MainWindowHarness h(env, settings);
        auto &window = h.load(path);
        QVERIFY(!QFile::exists(path));
        QVERIFY(window.document().text().isEmpty());
        QCOMPARE(h.child<QStatusBar>("StatusBar1")->currentMessage(),
                 path + QStringLiteral(" wurde geöffnet."));
        QVERIFY(h.reporter.shown.isEmpty());
        QCOMPARE(window.document().fileName(), path);
        QTest::keyClicks(h.child<QPlainTextEdit>("Doc"), "neu");
        QVERIFY(window.saveDocument());
        QVERIFY(QFile::exists(path));
        QFile::remove(path);
    }

    // Rows: a file in a folder that does not exist, and a path that is itself a folder. Neither
    // can be read as a document.
    void commandLineFileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << dir.filePath(QStringLiteral("fehlt/datei.txt"));
        QTest::newRow("a folder") << dir.path();
    }
    void commandLineFileThatCannotBeRead()
    {
        QFETCH(QString, path);
        MainWindowHarness h(env, settings);
        auto &window = h.load(path);
        QVERIFY(window.document().text().isEmpty());
        QVERIFY(window.document().fileName().isEmpty());
        QCOMPARE(h.reporter.shown.size(), 1);
        QVERIFY(h.reporter.shown.at(0).Number != 0);
        // The failed read must not create the missing folder on the way.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fehlt"))));
    }

    // In the first block the window is closed normally. That must store all four control states,
    // including the filter handler's reset of the voice to index 0, and restore them on the next
    // load. The close menu entry instead ends through the launcher with exit code 0 and leaves
    // chkOnlyReadSelText stored as "0", even though it was checked.
    void closingSavesStatesAndExitDoesNot()
    {
        {
            MainWindowHarness h(env, settings);
            auto &window = h.load();
            window.show();
            h.child<QCheckBox>("chkDoSelText")->setChecked(true);
            h.child<QComboBox>("Combo1")->setCurrentIndex(2);
            // Calls the filter handler directly after setting index 2, so the voice list follows
            // the new filter before the close.
            window.voicePanel().onSexFilterChosen();
            QVERIFY(window.close());
        }
        QCOMPARE(controls("chkOnlyReadSelText"), QStringLiteral("0"));
        QCOMPARE(controls("chkDoSelText"), QStringLiteral("1"));
        QCOMPARE(controls("Combo1"), QStringLiteral("2"));
        QCOMPARE(controls("Combo2"), QStringLiteral("0"));

        MainWindowHarness h(env, settings);
        h.load();
        QVERIFY(h.child<QCheckBox>("chkDoSelText")->isChecked());
        QCOMPARE(h.child<QComboBox>("Combo2")->currentText(), QStringLiteral("Anna"));
        h.child<QCheckBox>("chkOnlyReadSelText")->setChecked(true);
        h.action("mnuClose")->trigger();
        QCOMPARE(h.launcher.exits, QList<int>{0});
        QCOMPARE(controls("chkOnlyReadSelText"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestMainWindowLoad)
#include "tst_mainwindowload.moc"
