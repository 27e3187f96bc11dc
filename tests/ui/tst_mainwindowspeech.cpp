// The voice list, speaking, pause and stop, and the marked spoken word, against a scripted
// speech control.
#include "EditorSelection.h"
#include "MainWindowHarness.h"
#include "speaking/TempWaveFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>

namespace
{
using Harness = MainWindowHarnessOf<MainWindow>;

// The calls that change something, in order: what the window told the control to do.
QStringList commands(const FakeSpeechControl &control)
{
    // Built once for the whole process as a function-local static. It keeps only calls whose name
    // starts with Set or is SelectVoice, Speak, Pause, Resume or Stop, followed directly by an
    // opening bracket, so queries such as GetVoiceIndex or Volume() drop out.
    static const QRegularExpression setter(
        QStringLiteral("^(Set\\w+|SelectVoice|Speak|Pause|Resume|Stop)\\("));
    // QStringList::filter keeps the matching entries in their original order, so tests can compare
    // the exact sequence of commands the window sent.
    return control.calls().filter(setter);
}

QString languageList()
{
    // init and brokenLanguageListKeepsTheLabel write the file through this relative path, while
    // that test deletes it through env.resourcesFolder(), so both spellings must name the same
    // file.
    return QStringLiteral("resources/language_id.deutsch.dat");
}
} // namespace

// Each test builds its own Harness from the shared env and settings. init empties the settings and
// rewrites both resource lists, so no test sees another test's stored values or list files.
class TestMainWindowSpeech : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Tests that need a stored value write it here before constructing the Harness, as
    // secondControlVolume and pronunciationCorrection do.
    MemorySettings settings;

    // Sets the index and then calls the panel's handler itself, so the filter is applied through
    // that handler and not through any signal from the combo.
    void chooseFilter(Harness &h, int index)
    {
        auto *filter = h.child<QComboBox>("Combo1");
        filter->setCurrentIndex(index);
        h.window->voicePanel().onSexFilterChosen();
    }
    // findText gives -1 for a name that is not listed, and setCurrentIndex(-1) leaves the combo
    // with no current item; the handler still runs in that case.
    void chooseVoice(Harness &h, const QString &name)
    {
        auto *voices = h.child<QComboBox>("Combo2");
        voices->setCurrentIndex(voices->findText(name));
        h.window->voicePanel().onVoiceChosen();
    }
    // Returns the item texts in combo order, so a comparison checks both which voices the filter
    // kept and the order they appear in.
    QStringList listed(Harness &h)
    {
        auto *voices = h.child<QComboBox>("Combo2");
        QStringList names;
        for (int i = 0; i < voices->count(); ++i)
            names << voices->itemText(i);
        return names;
    }

private Q_SLOTS:
    // QtTest calls init before each test function and before each data row, so every row starts
    // with no settings and a fresh pair of lists.
    void init()
    {
        settings.deleteAll();
        // Two records, each a number and a quoted name ending in CRLF;
        // voiceShowsItsSexLanguageAndLimits expects 1031 to show Deutsch and 1033 to show
        // Englisch.
        env.writeFile(languageList(), "1031,\"Deutsch\"\r\n1033,\"Englisch\"\r\n");
        // An empty list: the text is spoken as it stands.
        env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
    }

    // --- voice list

    void filterListsVoicesAndAppliesTheFirst_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("names");
        // Index 0 lists every voice, 1 only the male voices and 2 only the female ones, each kept
        // in the control's order.
        QTest::newRow("all") << 0 << QStringList{"Anna", "Bernd", "Clara", "David"};
        QTest::newRow("male") << 1 << QStringList{"Bernd", "David"};
        QTest::newRow("female") << 2 << QStringList{"Anna", "Clara"};
    }
    void filterListsVoicesAndAppliesTheFirst()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, names);
        Harness h(env, settings);
        h.load();
        // Clara is never first in any filtered list, so choosing her first makes the switch to the
        // first listed voice a real change in every row.
        chooseVoice(h, QStringLiteral("Clara"));
        // Clearing both call logs leaves only what the filter itself sends.
        h.voice.takeCalls();
        h.voice2.takeCalls();

        chooseFilter(h, filter);
        QCOMPARE(listed(h), names);
        // The filter always makes the first listed voice current.
        QCOMPARE(h.child<QComboBox>("Combo2")->currentIndex(), 0);
        // The expected index comes from the window's own name lookup, for example Bernd's index in
        // the male row.
        const QString first = QString::number(h.window->voices().GetVoiceIndex(names.first()));
        // Only SetCurrentVoice reaches the first control, with no SetSpeed, SetVolume or SetPitch,
        // so applying a voice through the filter passes on no slider values.
        QCOMPARE(commands(h.voice), QStringList{"SetCurrentVoice(" + first + ")"});
        // The second control also receives SelectVoice with the same index, sent after
        // SetCurrentVoice.
        QCOMPARE(commands(h.voice2),
                 (QStringList{"SetCurrentVoice(" + first + ")", "SelectVoice(" + first + ")"}));
    }

    void voiceShowsItsSexLanguageAndLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sexKey");
        QTest::addColumn<QString>("language");
        // Each list holds the minimum, the maximum and the current value, in the same order the
        // limits lambda below builds.
        QTest::addColumn<QList<int>>("speed"); // min, max, value
        QTest::addColumn<QList<int>>("volume");
        QTest::addColumn<QList<int>>("pitch");
        // Anna's limits differ from Bernd's: speed runs from 100 to 301 and starts at 150, and her
        // pitch range starts below zero.
        QTest::newRow("Anna") << "Anna"
                              << "female"
                              << "Deutsch" << QList<int>{100, 301, 150} << QList<int>{0, 200, 100}
                              << QList<int>{-1, 99, 50};
        QTest::newRow("Bernd") << "Bernd"
                               << "male"
                               << "Deutsch" << QList<int>{80, 450, 175} << QList<int>{0, 200, 100}
                               << QList<int>{9, 80, 40};
        // Clara's language code matches the second record init writes, so her label shows
        // Englisch. Her volume range of 10 to 150 is narrower than Anna's and Bernd's.
        QTest::newRow("Clara") << "Clara"
                               << "female"
                               << "Englisch" << QList<int>{80, 450, 175} << QList<int>{10, 150, 90}
                               << QList<int>{-1, 99, 50};
    }
    void voiceShowsItsSexLanguageAndLimits()
    {
        QFETCH(QString, name);
        QFETCH(QString, sexKey);
        QFETCH(QString, language);
        QFETCH(QList<int>, speed);
        QFETCH(QList<int>, volume);
        QFETCH(QList<int>, pitch);
        Harness h(env, settings);
        h.load();
        chooseVoice(h, name);

        // The label is compared with the harness's translated text for the key, not with the key
        // itself.
        QCOMPARE(h.child<QLabel>("lblSex")->text(), h.text(sexKey));
        QCOMPARE(h.child<QLabel>("lblLanguage")->text(), language);
        // Reads one slider's range and value, so each row checks all three sliders the same way.
        const auto limits = [&](const char *slider) {
            auto *s = h.child<QSlider>(slider);
            return QList<int>{s->minimum(), s->maximum(), s->value()};
        };
        QCOMPARE(limits("Slider1"), speed);
        QCOMPARE(limits("Slider2"), volume);
        QCOMPARE(limits("Slider3"), pitch);
    }

    void unusualVoices()
    {
        // The three voices differ only in their second and third fields. Nobody's 0 is the no-sex
        // case described below, the two Twins carry different values in both fields, and 9999 has
        // no record in the language list.
        FakeSpeechControl::Voice nobody{QStringLiteral("Nobody"), 0, 1031};
        FakeSpeechControl::Voice twin1{QStringLiteral("Twin"), 2, 1031};
        FakeSpeechControl::Voice twin2{QStringLiteral("Twin"), 1, 9999};
        Harness h(env, settings);
        // The voice lists are replaced before load, so the window reads these three and not the
        // defaults. Both controls get the same list.
        h.voice.voices() = {nobody, twin1, twin2};
        h.voice2.voices() = h.voice.voices();
        h.load();

        // A voice of no sex is listed only among all voices and labelled female.
        chooseVoice(h, QStringLiteral("Nobody"));
        QCOMPARE(h.child<QLabel>("lblSex")->text(), h.text("female"));
        QCOMPARE(h.child<QLabel>("lblLanguage")->text(), QStringLiteral("Deutsch"));
        // Filters 1 and 2 each list exactly one Twin, and Nobody appears in neither.
        chooseFilter(h, 1);
        QCOMPARE(listed(h), QStringList{"Twin"});
        chooseFilter(h, 2);
        QCOMPARE(listed(h), QStringList{"Twin"});

        // Two voices of one name: the later one is used, whichever was chosen.
        QCOMPARE(h.window->voices().GetVoiceIndex(QStringLiteral("Twin")), 3);
        // The lookup is given the name in lower case and must return 0.
        QCOMPARE(h.window->voices().GetVoiceIndex(QStringLiteral("nobody")), 0);
        // The filter last applied a Twin. The control was sent the index from the name lookup, 3,
        // and not the Twin's position 0 in the filtered list.
        QCOMPARE(h.voice.callsNamed("SetCurrentVoice").last(),
                 QStringLiteral("SetCurrentVoice(3)"));
        // Its language has no record: the previous language stays on show.
        QCOMPARE(h.child<QLabel>("lblLanguage")->text(), QStringLiteral("Deutsch"));
    }

    void brokenLanguageListKeepsTheLabel_data()
    {
        QTest::addColumn<QByteArray>("list"); // null: no file
        QTest::addColumn<QString>("shown");
        // A null QByteArray means the file is deleted and not written again. An empty but non-null
        // array would write an empty file instead.
        QTest::newRow("missing") << QByteArray() << "Deutsch";
        // Reading stops at the first bad record: the Englisch record after it is never reached, so
        // Anna's Deutsch stays on show.
        QTest::newRow("unreadable record first")
            << QByteArray("x,\"Irgendwas\"\r\n1033,\"Englisch\"\r\n") << "Deutsch";
        QTest::newRow("unbalanced quote") << QByteArray("1033,\"Englisch\r\n") << "Deutsch";
        // The good record for 1033 comes before the truncated one, so Clara's language is found
        // and shown.
        QTest::newRow("match before the damage")
            << QByteArray("1033,\"Englisch\"\r\n1031,\"Deu") << "Englisch";
    }
    void brokenLanguageListKeepsTheLabel()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, shown);
        Harness h(env, settings);
        h.load();
        // Anna's Deutsch is shown first, so a failed lookup for Clara shows up as the old label
        // staying in place.
        chooseVoice(h, QStringLiteral("Anna")); // German, from the good list
        QFile::remove(env.resourcesFolder() + "/language_id.deutsch.dat");
        // isNull, not isEmpty, separates the missing-file row from the rows that write a list.
        if (!list.isNull())
            env.writeFile(languageList(), list);

        // Clara's code 1033 appears in every list that is written, but it is only reachable in the
        // last row.
        chooseVoice(h, QStringLiteral("Clara"));
        QCOMPARE(h.child<QLabel>("lblLanguage")->text(), shown);
        // Voice selection carries on and reports nothing.
        QCOMPARE(h.voice.callsNamed("SetCurrentVoice").last(),
                 QStringLiteral("SetCurrentVoice(3)"));
        // 150 is Clara's volume maximum, so the rest of the voice change went through despite the
        // damaged list.
        QCOMPARE(h.child<QSlider>("Slider2")->maximum(), 150);
        // A broken or missing language list produces no report.
        QVERIFY(h.reporter.shown.isEmpty());
    }

    void filterWithoutVoicesKeepsTheCurrentVoice()
    {
        Harness h(env, settings);
        // The only voice is male, so the female filter lists nothing.
        h.voice.voices() = {FakeSpeechControl::Voice{QStringLiteral("Bernd"), 2, 1031}};
        h.load();
        const int speedMax = h.child<QSlider>("Slider1")->maximum();
        h.voice.takeCalls();
        chooseFilter(h, 2);
        QVERIFY(listed(h).isEmpty());
        // With nothing listed, no voice is applied: no command reaches the control, and the
        // sliders and labels keep Bernd's values.
        QVERIFY(commands(h.voice).isEmpty());
        QCOMPARE(h.child<QSlider>("Slider1")->maximum(), speedMax);
        QCOMPARE(h.child<QLabel>("lblSex")->text(), h.text("male"));
    }

    // --- speaking

    void speakingHandsVoiceSlidersAndTextToBothControls()
    {
        Harness h(env, settings);
        h.load();
        // Bernd's index is 2, as the SetCurrentVoice below expects.
        chooseVoice(h, QStringLiteral("Bernd"));
        h.child<QSlider>("Slider1")->setValue(200);
        h.child<QSlider>("Slider2")->setValue(70);
        h.child<QSlider>("Slider3")->setValue(30);
        // The same text as the expected Speak below, CRLF included, because the control receives
        // the text unchanged.
        h.window->document().setText(QStringLiteral("Guten Tag.\r\nWie geht es?"));
        // Both logs are cleared so the comparisons start at the menu trigger.
        h.voice.takeCalls();
        h.voice2.takeCalls();

        h.action("mnuSpeak")->trigger();

        const QString text = QStringLiteral("Guten Tag.\r\nWie geht es?");
        // The list goes with the text; each control rewrites it as it speaks.
        QCOMPARE(commands(h.voice),
                 (QStringList{"SetCurrentVoice(2)", "SetSpeed(200)", "SetVolume(70)",
                              "SetSecondVolume(70)", "SetPitch(30)", "SetPronunciationList(list)",
                              "Speak(" + text + ")"}));
        // The rendering into the temporary file before stops: only the new one is kept.
        const QString temp = h.window->session().TempWavePath();
        // The reserve is read back from the fake, so the test does not fix its value.
        // SetSecondVolume carries the volume slider's 70 here, just as on the first control.
        QCOMPARE(commands(h.voice2),
                 (QStringList{"SetFileReserve(" + QString::number(h.voice2.fileReserve()) + ")",
                              "SetOutputFile(" + temp + ")", "SetCurrentVoice(2)", "SetSpeed(200)",
                              "SetVolume(70)", "SetSecondVolume(70)", "SetPitch(30)",
                              "SetPronunciationList(list)", "Stop()", "Speak(" + text + ")"}));
        // The temporary file number stays between 0 and 9999.
        QVERIFY(h.window->session().TempWaveNumber() >= 0 &&
                h.window->session().TempWaveNumber() <= 9999);
        // The file is named after that number; number 42, for example, gives temp.42.wav.
        QCOMPARE(QFileInfo(temp).fileName(),
                 QStringLiteral("temp.%1.wav").arg(h.window->session().TempWaveNumber()));
        // The folder two levels above the file is TempWaveFolder(), so the file sits in a
        // subfolder of it and not directly inside.
        QCOMPARE(QFileInfo(QFileInfo(temp).absolutePath()).absolutePath(), TempWaveFolder());
        QVERIFY(h.reporter.shown.isEmpty());
    }

    void secondControlVolume_data()
    {
        // A null QString leaves chkHideSecondWAVData unwritten, which tests the default.
        QTest::addColumn<QString>("setting"); // null: not stored
        QTest::addColumn<int>("volume");
        // The file is the speech as heard, whatever the setting says.
        QTest::newRow("not stored") << QString() << 70;
        // Every row expects the slider's 70 for both volumes on both controls.
        QTest::newRow("0") << "0" << 70;
        QTest::newRow("1") << "1" << 70;
        QTest::newRow("anything else") << "no" << 70;
    }
    void secondControlVolume()
    {
        QFETCH(QString, setting);
        QFETCH(int, volume);
        if (!setting.isNull())
            settings.write("settings", "chkHideSecondWAVData", setting);
        Harness h(env, settings);
        h.load();
        h.child<QSlider>("Slider2")->setValue(70);
        h.action("mnuSpeak")->trigger();
        QCOMPARE(h.voice.Volume(), 70);
        QCOMPARE(h.voice.secondVolume(), 70);
        // The second control's volumes equal the first control's, whatever chkHideSecondWAVData
        // holds.
        QCOMPARE(h.voice2.Volume(), volume);
        QCOMPARE(h.voice2.secondVolume(), volume);
    }

    void pronunciationCorrection_data()
    {
        QTest::addColumn<QString>("setting"); // null: not stored
        QTest::addColumn<QString>("spoken");
        // Only an absent setting or "1" applies the list. "0" and any other value speak the text
        // unchanged.
        QTest::newRow("not stored") << QString() << "das tiem hat ein mieting.";
        QTest::newRow("1") << "1"
                           << "das tiem hat ein mieting.";
        QTest::newRow("0") << "0"
                           << "Das Team hat ein Meeting.";
        QTest::newRow("anything else") << "on"
                                       << "Das Team hat ein Meeting.";
    }
    void pronunciationCorrection()
    {
        QFETCH(QString, setting);
        QFETCH(QString, spoken);
        if (!setting.isNull())
            settings.write("settings", "chkCorrectSpeech", setting);
        // Each record maps a lower-case word to its spoken form. Applying the list also
        // lower-cases the rest of the text, so Das, which has no record, is spoken as das.
        env.writeFile(QStringLiteral("resources/language.dat"), "team,tiem\r\nmeeting,mieting\r\n");
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("Das Team hat ein Meeting."));
        h.action("mnuSpeak")->trigger();
        QCOMPARE(h.voice.spokenTexts(), QStringList{spoken});
        QCOMPARE(h.voice2.spokenTexts(), QStringList{spoken});
        // The correction changes only what is spoken; the document keeps its text.
        QCOMPARE(h.window->document().text(), QStringLiteral("Das Team hat ein Meeting."));
    }

    void onlyTheSelection_data()
    {
        // Start and length are editor positions, in which the line break takes a single position.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("a word") << 5 << 5 << "zwei.";
        // Ten positions from 5 cover "zwei.", the one-position break and "Drei". The spoken text
        // carries that break as CRLF.
        QTest::newRow("across a line break") << 5 << 10 << "zwei.\r\nDrei";
        // With the option on, an empty selection speaks an empty string, not the whole document.
        QTest::newRow("nothing selected") << 3 << 0 << "";
    }
    void onlyTheSelection()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, spoken);
        // When stored under controls, the option is already checked at load, as the next check
        // confirms.
        settings.write("controls", "chkOnlyReadSelText", "1");
        Harness h(env, settings);
        h.load();
        QVERIFY(h.child<QCheckBox>("chkOnlyReadSelText")->isChecked());
        h.window->document().setText(QStringLiteral("Eins zwei.\r\nDrei vier."));
        Select(h.child<QPlainTextEdit>("Doc"), start, length);
        // Counted before speaking because load may already have sent SetOutputFile. Each speak
        // adds exactly one, even for an empty text.
        const int before = h.voice2.callsNamed("SetOutputFile").size();
        // speak() is called directly, without going through the menu action.
        h.window->speak();
        QCOMPARE(h.voice.spokenTexts(), QStringList{spoken});
        QCOMPARE(h.voice2.spokenTexts(), QStringList{spoken});
        QCOMPARE(h.voice2.callsNamed("SetOutputFile").size(), before + 1);
    }

    void failuresAreReportedAfterBothSpeaks_data()
    {
        QTest::addColumn<QStringList>("failVoice");
        QTest::addColumn<QStringList>("failVoice2");
        // An empty string means no report is expected.
        QTest::addColumn<QString>("reported"); // empty: no report
        QTest::newRow("none") << QStringList() << QStringList() << "";
        // The fake refuses a failed operation with the description "<name> refused".
        QTest::newRow("speed") << QStringList{"SetSpeed"} << QStringList() << "SetSpeed refused";
        // One step fails on each control. Only the later failure, from the second control, is
        // reported.
        QTest::newRow("last one wins")
            << QStringList{"SetSpeed"} << QStringList{"SetPitch"} << "SetPitch refused";
        // A refused Speak is reported like any other refused step.
        QTest::newRow("the speak itself")
            << QStringList() << QStringList{"Speak"} << "Speak refused";
        // A failed SetOutputFile on the second control is not reported at all.
        QTest::newRow("temporary file is not reported")
            << QStringList() << QStringList{"SetOutputFile"} << "";
    }
    void failuresAreReportedAfterBothSpeaks()
    {
        QFETCH(QStringList, failVoice);
        QFETCH(QStringList, failVoice2);
        QFETCH(QString, reported);
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("Hallo"));
        for (const QString &op : failVoice)
            h.voice.failOn(op);
        for (const QString &op : failVoice2)
            h.voice2.failOn(op);
        // whileShown runs while a report is on show, so the checks inside it prove the report
        // waits until both controls have had their Speak.
        h.reporter.whileShown = [&] {
            // Both controls have their text before the report shows.
            QCOMPARE(h.voice.callsNamed("Speak").size(), 1);
            QCOMPARE(h.voice2.callsNamed("Speak").size(), 1);
        };

        h.window->speak();
        // A speak that has refused steps produces at most one report.
        if (reported.isEmpty()) {
            QVERIFY(h.reporter.shown.isEmpty());
        } else {
            QCOMPARE(h.reporter.shown.size(), 1);
            QCOMPARE(h.reporter.shown[0].Description, reported);
        }
    }

    void brokenPronunciationListIsReportedAfterSpeaking()
    {
        // The second record opens a quote that never closes, so only team,tiem can be read.
        env.writeFile(QStringLiteral("resources/language.dat"),
                      "team,tiem\r\n\"meeting,mieting\r\n");
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("Team Meeting"));
        h.window->speak();
        // Corrected as far as the list could be read.
        QCOMPARE(h.voice.spokenTexts(), QStringList{"tiem meeting"});
        // The damaged list is reported after the speak, with a non-zero number.
        QCOMPARE(h.reporter.shown.size(), 1);
        QVERIFY(h.reporter.shown[0].Number != 0);

        // A missing list is reported too, unlike the empty one init writes, and the text is then
        // spoken uncorrected.
        QFile::remove(env.resourcesFolder() + "/language.dat");
        h.window->speak();
        QCOMPARE(h.voice.spokenTexts().last(), QStringLiteral("Team Meeting"));
        // Each speak reports its own list problem; an earlier report does not suppress a later
        // one.
        QCOMPARE(h.reporter.shown.size(), 2);
    }

    // --- pause and stop

    void pauseTogglesAndResumingKeepsTheDocumentClean()
    {
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("abc"));
        // Marking the document clean lets the title check below show that pausing and resuming do
        // not count as a change.
        h.window->document().markClean(); // as after a save
        h.window->show();
        // The window must be exposed before key clicks reach the editor.
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        auto *status = h.child<QStatusBar>("StatusBar1");

        // The pause action sends Pause() to both controls and sets IsPaused to 1.
        h.action("mnuPause")->trigger();
        QCOMPARE(h.window->session().IsPaused(), 1);
        QCOMPARE(commands(h.voice).last(), QStringLiteral("Pause()"));
        QCOMPARE(commands(h.voice2).last(), QStringLiteral("Pause()"));
        QCOMPARE(status->currentMessage(), h.text("StatusBar_pause"));

        // F7 in the editor toggles the pause, so this second pause command resumes.
        QTest::keyClick(h.child<QPlainTextEdit>("Doc"), Qt::Key_F7);
        QCOMPARE(h.window->session().IsPaused(), 0);
        QCOMPARE(commands(h.voice).last(), QStringLiteral("Resume()"));
        QCOMPARE(commands(h.voice2).last(), QStringLiteral("Resume()"));
        QVERIFY(status->currentMessage().contains(QStringLiteral("3")));
        // The title stays as it was for the clean document, so resuming did not count as an edit.
        QCOMPARE(h.window->windowTitle(), QStringLiteral("Parlora"));
    }

    void stopEndsThePause()
    {
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("abc"));
        auto *status = h.child<QStatusBar>("StatusBar1");
        // pause() is called directly, and the status still shows the pause text, just as it does
        // with the menu action.
        h.window->pause();
        QCOMPARE(status->currentMessage(), h.text("StatusBar_pause"));
        // Stop reaches both controls and clears the paused state.
        h.action("mnuStop")->trigger();
        QCOMPARE(commands(h.voice).last(), QStringLiteral("Stop()"));
        QCOMPARE(commands(h.voice2).last(), QStringLiteral("Stop()"));
        QCOMPARE(h.window->session().IsPaused(), 0);
        QVERIFY(status->currentMessage().contains(QStringLiteral("3")));
        // Pause is not a dead key afterwards: the next one pauses the new speech.
        h.window->speak();
        h.window->onToolbarButtonClicked(7);
        QCOMPARE(commands(h.voice).last(), QStringLiteral("Pause()"));
        QCOMPARE(status->currentMessage(), h.text("StatusBar_pause"));
    }

    void speakKeysAndButtons_data()
    {
        // A key of 0 selects the toolbar path, which uses the button number instead.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("command");
        // F5, F6 and F7 map to speak, stop and pause, and toolbar buttons 5, 6 and 7 map to the
        // same three commands.
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "Speak";
        QTest::newRow("F6") << int(Qt::Key_F6) << 0 << "Stop";
        QTest::newRow("F7") << int(Qt::Key_F7) << 0 << "Pause";
        QTest::newRow("button 5") << 0 << 5 << "Speak";
        QTest::newRow("button 6") << 0 << 6 << "Stop";
        QTest::newRow("button 7") << 0 << 7 << "Pause";
    }
    void speakKeysAndButtons()
    {
        QFETCH(int, key);
        QFETCH(int, button);
        QFETCH(QString, command);
        Harness h(env, settings);
        h.load();
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        // The log is cleared after load, so only the one key or button press is counted.
        h.voice.takeCalls();
        if (key)
            QTest::keyClick(h.child<QPlainTextEdit>("Doc"), Qt::Key(key));
        else
            h.window->onToolbarButtonClicked(button);
        // Exactly one matching call, so a key or button does not trigger its command twice.
        QCOMPARE(h.voice.callsNamed(command).size(), 1);
    }

    // --- the marked spoken word

    void marksTheSpokenWord_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("selStart"); // -1: the whole document is spoken
        // The selection length in editor positions.
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QByteArray>("list");
        // In the text handed to the control, which rewrites it with the list as it speaks
        // and reports words where they stand in what it was given.
        QTest::addColumn<int>("spokenOffset");
        // The expected editor position where the mark starts; marked is the expected selected
        // text.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("marked");

        const QString doc = QStringLiteral("Hallo schöne Welt");
        QTest::newRow("first word") << doc << -1 << 0 << QByteArray() << 0 << 0 << "Hallo";
        QTest::newRow("middle word") << doc << -1 << 0 << QByteArray() << 6 << 6 << "schöne";
        QTest::newRow("last word") << doc << -1 << 0 << QByteArray() << 13 << 13 << "Welt";
        // Spoken offset 13 comes after "Erste Zeile" and the CRLF. In the editor the break takes
        // one position, so the mark starts at 12.
        QTest::newRow("after a line break") << QStringLiteral("Erste Zeile\r\nZweite Zeile") << -1
                                            << 0 << QByteArray() << 13 << 12 << "Zweite";
        // The selection "drei vier" starts at 10. Offset 5 within the spoken part is "vier", which
        // is at 10 + 5 = 15 in the editor.
        QTest::newRow("selection spoken") << QStringLiteral("Eins zwei drei vier") << 10 << 9
                                          << QByteArray() << 5 << 15 << "vier";
        // Selecting 12 positions from 2 speaks "ns", CRLF, "zwei", CRLF, "drei". Offset 10 there
        // (2+2+4+2) is "drei", which starts at editor position 2+2+1+4+1 = 10.
        QTest::newRow("selection across lines") << QStringLiteral("Eins\r\nzwei\r\ndrei") << 2 << 12
                                                << QByteArray() << 10 << 10 << "drei";
        // Offsets refer to the text handed to the control, not the rewritten one, so "ok" becoming
        // "okay" does not move "danke" away from 3.
        QTest::newRow("correction made the text longer")
            << QStringLiteral("Ok danke sehr") << -1 << 0 << QByteArray("ok,okay\r\n") << 3 << 3
            << "danke";
        // In the same way, the shorter replacement leaves "weg" at 13.
        QTest::newRow("correction made it shorter")
            << QStringLiteral("Portemonnaie weg") << -1 << 0
            << QByteArray("portemonnaie,portmonee\r\n") << 13 << 13 << "weg";
        // The replaced word is marked in its original spelling.
        QTest::newRow("replaced word itself")
            << QStringLiteral("Das Meeting heute") << -1 << 0 << QByteArray("meeting,miiiting\r\n")
            << 4 << 4 << "Meeting";
        // An offset far past the end puts the cursor at 17, the document's length, with nothing
        // selected.
        QTest::newRow("past the end") << doc << -1 << 0 << QByteArray() << 500 << 17 << "";
    }
    void marksTheSpokenWord()
    {
        QFETCH(QString, document);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QByteArray, list);
        QFETCH(int, spokenOffset);
        QFETCH(int, start);
        QFETCH(QString, marked);
        // Marking needs chkDoSelText; markingOffLeavesTheSelection covers the unchecked case.
        settings.write("controls", "chkDoSelText", "1");
        // Only the selection rows speak the selection alone.
        settings.write("controls", "chkOnlyReadSelText", selStart >= 0 ? "1" : "0");
        // Rows without a list write an empty file, so no correction applies.
        env.writeFile(QStringLiteral("resources/language.dat"), list);
        Harness h(env, settings);
        h.load();
        auto *doc = h.child<QPlainTextEdit>("Doc");
        h.window->document().setText(document);
        if (selStart >= 0)
            Select(doc, selStart, selLength);
        h.window->speak();

        h.voice.emitWord(spokenOffset);
        QCOMPARE(doc->textCursor().selectionStart(), start);
        QCOMPARE(doc->textCursor().selectedText(), marked);
        // The second control is never tracked.
        Q_EMIT h.voice2.WordPosition(0, 0, 0);
        QCOMPARE(doc->textCursor().selectionStart(), start);
    }

    // An edit made while speaking: the rest of the document moves, the changed text is gone.
    void marksFollowEdits_data()
    {
        // Editor positions in "Eins zwei\r\ndrei": "zwei" spans 5 to 8, the break is at 9 and
        // "drei" starts at 10.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("start"); // -1: the word is gone, nothing is marked
        QTest::addColumn<QString>("marked");
        // Five characters typed at 0 move "zwei" from 5 to 10.
        QTest::newRow("typed before the word") << 0 << 0 << "Null " << 10 << "zwei";
        QTest::newRow("typed right before it") << 5 << 0 << "und " << 9 << "zwei";
        // Typing at 9, right after the word, leaves it at 5.
        QTest::newRow("typed after it") << 9 << 0 << " und" << 5 << "zwei";
        // Removing "Eins " moves the word to 0.
        QTest::newRow("deleted before it") << 0 << 5 << "" << 0 << "zwei";
        // Changing one letter turns the word into "zWei", which no longer matches, so nothing is
        // marked.
        QTest::newRow("a letter of it changed") << 6 << 1 << "W" << -1 << "";
        // Removing 7 positions from 3 takes "s zwei" and the break, so the word is gone.
        QTest::newRow("deleted with its line") << 3 << 7 << "" << -1 << "";
    }
    void marksFollowEdits()
    {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(int, start);
        QFETCH(QString, marked);
        settings.write("controls", "chkDoSelText", "1");
        Harness h(env, settings);
        h.load();
        auto *doc = h.child<QPlainTextEdit>("Doc");
        h.window->document().setText(QStringLiteral("Eins zwei\r\ndrei"));
        h.window->speak();
        // The edit goes through a separate QTextCursor on the editor's document, after the speak
        // and before any word arrives.
        QTextCursor edit(doc->document());
        edit.setPosition(position);
        edit.setPosition(position + removed, QTextCursor::KeepAnchor);
        edit.insertText(inserted);
        // The caret is parked at 1 with no selection, so a word that is not marked shows up as an
        // unmoved caret.
        Select(doc, 1, 0);

        // Spoken offset 5 is "zwei" in the text handed to the control.
        h.voice.emitWord(5);
        if (start < 0) {
            QCOMPARE(doc->textCursor().position(), 1);
            QVERIFY(!doc->textCursor().hasSelection());
        } else {
            QCOMPARE(doc->textCursor().selectionStart(), start);
            QCOMPARE(doc->textCursor().selectedText(), marked);
        }
        // A later word of the same speak after the edit still finds its place.
        h.voice.emitWord(11);
        // Offset 11 is "drei" in the spoken text (4+1+4+2), and it is found in every row, even
        // where "zwei" was lost.
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("drei"));
    }

    void replacedDocumentIsNotMarked()
    {
        settings.write("controls", "chkDoSelText", "1");
        Harness h(env, settings);
        h.load();
        auto *doc = h.child<QPlainTextEdit>("Doc");
        h.window->document().setText(QStringLiteral("Eins zwei drei"));
        h.window->speak();
        // Replacing the whole text after the speak leaves the spoken offsets pointing into text
        // that is no longer there.
        h.window->document().setText(QStringLiteral("Ganz anderer Text"));
        Select(doc, 2, 0);
        h.voice.emitWord(5);
        // The word is not marked, and the caret stays where Select put it.
        QCOMPARE(doc->textCursor().position(), 2);
        QVERIFY(!doc->textCursor().hasSelection());
        // A speak of the new text is marked again.
        h.window->speak();
        // Offset 5 in "Ganz anderer Text" is "anderer".
        h.voice.emitWord(5);
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("anderer"));
    }

    // --- failures in the background

    void backgroundFailuresAreReportedOncePerSpeak()
    {
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("Hallo"));
        // The first argument of emitFailure below names the speak: 1 for the first, 2 for the
        // second.
        h.window->speak();
        h.window->speak();
        QVERIFY(h.reporter.shown.isEmpty());
        // The sound server goes and the disk is full during the first Speak: one report.
        h.voice.emitFailure(1, ErrorNumber::DeviceFailed, QStringLiteral("gone"));
        // Only the first failure of a speak is reported, even when the next one comes from the
        // other control, so the second control's failure for speak 1 is dropped.
        h.voice2.emitFailure(1, ErrorNumber::FileAccess, QStringLiteral("full"));
        // Refused steps report the last failure, but background failures keep the first.
        QCOMPARE(h.reporter.shown.size(), 1);
        QCOMPARE(h.reporter.shown[0].Number, ErrorNumber::DeviceFailed);
        QCOMPARE(h.reporter.shown[0].Description, QStringLiteral("gone"));
        // The second Speak has a report of its own.
        h.voice2.emitFailure(2, ErrorNumber::FileAccess, QStringLiteral("full"));
        QCOMPARE(h.reporter.shown.size(), 2);
        QCOMPARE(h.reporter.shown[1].Number, ErrorNumber::FileAccess);
        QCOMPARE(h.reporter.shown[1].Description, QStringLiteral("full"));
        // The first control's failure for speak 2 arrives after the one already reported and adds
        // no report.
        h.voice.emitFailure(2, ErrorNumber::DeviceFailed, QStringLiteral("gone"));
        QCOMPARE(h.reporter.shown.size(), 2);
    }

    void failureDuringAReportFollowsIt()
    {
        Harness h(env, settings);
        h.load();
        h.window->speak();
        h.window->speak();
        // open counts the reports on show at one time, and mostOpen keeps its highest value.
        int open = 0;
        int mostOpen = 0;
        h.reporter.whileShown = [&] {
            ++open;
            mostOpen = std::max(mostOpen, open);
            // This fires only during the first report and raises a failure for the second speak
            // while that report is still open.
            if (h.reporter.shown.size() == 1)
                h.voice.emitFailure(2, ErrorNumber::DeviceFailed, QStringLiteral("second"));
            --open;
        };
        h.voice.emitFailure(1, ErrorNumber::VoiceNotLoaded, QStringLiteral("first"));
        // The second failure is shown after the first report has closed.
        QCOMPARE(h.reporter.shown.size(), 2);
        QCOMPARE(h.reporter.shown[1].Description, QStringLiteral("second"));
        // A peak of 1 means the reports never overlapped.
        QCOMPARE(mostOpen, 1);
    }

    void failureDuringTheSpeaksOwnReportFollowsIt()
    {
        Harness h(env, settings);
        h.load();
        h.window->document().setText(QStringLiteral("Hallo"));
        // The refused step produces a report during speak(), and the speak goes on.
        h.voice.failOn(QStringLiteral("SetPitch")); // a step of the Speak fails; it goes on
        int open = 0;
        int mostOpen = 0;
        h.reporter.whileShown = [&] {
            ++open;
            mostOpen = std::max(mostOpen, open);
            // During that report a background failure for speak 1 arrives. It gets a report of its
            // own and is not merged with the step failure.
            if (h.reporter.shown.size() == 1)
                h.voice.emitFailure(1, ErrorNumber::RuleTooSlow,
                                    QStringLiteral("in the background"));
            --open;
        };
        h.window->speak();
        // Two reports, in order: the refused step first, then the background failure.
        QCOMPARE(h.reporter.shown.size(), 2);
        QCOMPARE(h.reporter.shown[0].Description, QStringLiteral("SetPitch refused"));
        QCOMPARE(h.reporter.shown[1].Description, QStringLiteral("in the background"));
        // The two reports never overlapped.
        QCOMPARE(mostOpen, 1);
    }

    void markingOffLeavesTheSelection()
    {
        Harness h(env, settings);
        h.load();
        // With the settings cleared by init, marking is off by default.
        QVERIFY(!h.child<QCheckBox>("chkDoSelText")->isChecked());
        auto *doc = h.child<QPlainTextEdit>("Doc");
        h.window->document().setText(QStringLiteral("Hallo schöne Welt"));
        // Selects "al" in "Hallo".
        Select(doc, 1, 2);
        h.window->speak();
        // Offset 6 is "schöne", but with marking off the selection stays on "al".
        h.voice.emitWord(6);
        QCOMPARE(doc->textCursor().selectionStart(), 1);
        QCOMPARE(doc->textCursor().selectedText(), QStringLiteral("al"));
    }
};

// QTEST_MAIN supplies main. The moc include that follows is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestMainWindowSpeech)
#include "tst_mainwindowspeech.moc"
