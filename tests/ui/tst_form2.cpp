// The start-up window: start delay, animation and the one hand-over.
#include "dialogs/Form2.h"
#include "i18n/TextLookup.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Each test builds its own Form2 over the settings and texts shared by the class. The loader
// callback passed to the constructor returns the main window that Form2 hands over to, or nullptr
// where the test never reaches the hand-over.
class TestForm2 : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // In-memory settings kept for the whole run and emptied in init, so a stored startdelay or
    // language cannot leak into the next test.
    MemorySettings settings;
    // Declared after env because members are built in declaration order, so env.folder() already
    // exists when the lookup is constructed.
    TextLookup texts{env.folder()};

    // The visible animation frame, -1 for none or several.
    static int visibleFrame(const Form2 &form)
    {
        // -1 also stands for no visible frame, so one return value covers both failure cases.
        int visible = -1;
        for (int i = 0; i < 3; ++i) {
            // isHidden reads the frame's own hidden state, so this counts the frames Form2
            // switched on, whether or not the window is on screen.
            if (!form.Image1[i]->isHidden()) {
                // A second visible frame returns -1 at once; callers then see the same value as
                // for no visible frame.
                if (visible != -1)
                    return -1;
                visible = i;
            }
        }
        return visible;
    }

private Q_SLOTS:
    // Qt Test calls init before every test function and every data row. Wiping the settings and
    // the language here gives each form the defaults.
    void init()
    {
        settings.deleteAll();
        texts.SetCurrentLanguage(QString());
    }

    // Each row pairs a stored startdelay string with the interval Timer2 must get. Only 1 to 65535
    // is accepted, with surrounding blanks trimmed; every other row expects the 2000 ms default.
    void startDelay_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("interval");
        QTest::newRow("500") << "500" << 500;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("65535") << "65535" << 65535;
        QTest::newRow("blanks around") << " 750 " << 750;
        // Zero is refused as well and falls back to 2000, since a zero delay is not kept.
        QTest::newRow("0 would never fire") << "0" << 2000;
        QTest::newRow("65536") << "65536" << 2000;
        QTest::newRow("negative") << "-5" << 2000;
        QTest::newRow("fraction") << "1.5" << 2000;
        QTest::newRow("words") << "schnell" << 2000;
        QTest::newRow("empty") << "" << 2000;
        // Too long for any integer type, so a wrapped or clamped value cannot pass as an accepted
        // delay.
        QTest::newRow("huge") << "99999999999999999999" << 2000;
        // Digits outside ASCII are not taken as a number either.
        QTest::newRow("other digits") << "١٢" << 2000;
    }
    void startDelay()
    {
        QFETCH(QString, setting);
        QFETCH(int, interval);
        settings.write("data", "startdelay", setting);
        // The loader returns nullptr. The test stops Timer2 before it fires, so the loader is
        // never called.
        Form2 form(settings, texts, [] { return nullptr; });
        form.Form_Load();
        QCOMPARE(form.Timer2->interval(), interval);
        QVERIFY(form.Timer2->isActive());
        form.Timer2->stop();
    }

    // With no startdelay stored, Timer2 waits 2000 ms and the animation timer ticks every 250 ms.
    void withoutSettingWaitsTwoSeconds()
    {
        Form2 form(settings, texts, [] { return nullptr; });
        form.Form_Load();
        QCOMPARE(form.Timer2->interval(), 2000);
        QCOMPARE(form.Timer1->interval(), 250);
        QVERIFY(form.Timer1->isActive());
    }

    // The stored language is english while texts starts on deutsch. Form_Load must switch texts to
    // the stored language before it fills the labels.
    void loadShowsTexts()
    {
        settings.write("data", "language", "english");
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        Form2 form(settings, texts, [] { return nullptr; });
        form.Form_Load();
        QVERIFY(form.isVisible());
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("english"));
        QCOMPARE(form.Label1->text(), QStringLiteral("Loading..."));
        QCOMPARE(form.Label3->text(),
                 texts.GetLanguageString(QStringLiteral("license_information")));
        QVERIFY(!form.Label3->text().isEmpty());
        QCOMPARE(form.Label6->text(), QStringLiteral("Version 1.3"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Parlora loader"));
        // Fixed window size; the logo must load at its full 350 by 100 pixels.
        QCOMPARE(form.size(), QSize(457, 233));
        QVERIFY(!form.Image2->pixmap().isNull());
        QCOMPARE(form.Image2->pixmap().size(), QSize(350, 100));
    }

    // A language that has no file leaves the translated labels empty rather than falling back.
    // Label6 is fixed text and keeps its value.
    void missingLanguageFileLeavesLabelsEmpty()
    {
        settings.write("data", "language", "klingonisch");
        Form2 form(settings, texts, [] { return nullptr; });
        form.Form_Load();
        QVERIFY(form.Label1->text().isEmpty());
        QVERIFY(form.Label3->text().isEmpty());
        QCOMPARE(form.Label6->text(), QStringLiteral("Version 1.3"));
    }

    // Frame 2 is visible before any tick. Each Timer1_Timer call moves to the next frame modulo 3,
    // so seven ticks show 0,1,2,0,1,2,0.
    void animationShowsOneFrameAfterAnother()
    {
        Form2 form(settings, texts, [] { return nullptr; });
        form.show();
        QCOMPARE(visibleFrame(form), 2);
        QList<int> shown;
        for (int tick = 0; tick < 7; ++tick) {
            form.Timer1_Timer();
            shown << visibleFrame(form);
        }
        QCOMPARE(shown, (QList<int>{0, 1, 2, 0, 1, 2, 0}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form.Image1[i]->pixmap().size(), QSize(32, 32));
    }

    void handsOverOnce()
    {
        QWidget mainWindow;
        int loads = 0;
        bool startWindowVisibleDuringLoad = false;
        // Still null while the constructor runs. It is set right after construction, and the
        // loader only dereferences it when Timer2_Timer calls it.
        Form2 *self = nullptr;
        Form2 form(settings, texts, [&]() -> QWidget * {
            ++loads;
            startWindowVisibleDuringLoad = self->isVisible();
            // A re-entrant tick from inside the loader must not start a second load; loads staying
            // at 1 proves it.
            self->Timer2_Timer(); // a further tick while the main window loads
            return &mainWindow;
        });
        self = &form;
        form.Form_Load();
        // Two further ticks after the hand-over; neither loads again.
        form.Timer2_Timer();
        form.Timer2_Timer();
        QCOMPARE(loads, 1);
        // The start window must still be on screen while the main window loads, and hidden only
        // afterwards.
        QVERIFY(startWindowVisibleDuringLoad);
        QVERIFY(mainWindow.isVisible());
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Timer1->isActive());
        // After the hand-over both timers are stopped, so no later tick can fire.
        QVERIFY(!form.Timer2->isActive());
    }

    void handOverComesAfterTheDelay()
    {
        // Two animation periods and more, so that a busy machine still shows a tick first.
        settings.write("data", "startdelay", "700");
        QWidget mainWindow;
        QElapsedTimer clock;
        qint64 loadedAfter = -1;
        qsizetype ticksBefore = 0;
        // Points to the spy, which is created after the form because it needs form.Timer1. The
        // loader reads it only once it is called.
        QSignalSpy *ticks = nullptr;
        Form2 form(settings, texts, [&]() -> QWidget * {
            loadedAfter = clock.elapsed();
            ticksBefore = ticks->count();
            return &mainWindow;
        });
        QSignalSpy animation(form.Timer1, &QTimer::timeout);
        ticks = &animation;
        // Started just before Form_Load, so loadedAfter measures the delay from load to hand-over.
        clock.start();
        form.Form_Load();
        // QTRY_VERIFY runs the event loop, within its default timeout, until the hand-over shows
        // the main window.
        QTRY_VERIFY(mainWindow.isVisible());
        QVERIFY(loadedAfter >= 650); // coarse timers may fire up to 5% early
        QVERIFY(ticksBefore >= 1);   // the animation ran while waiting
    }
};

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
