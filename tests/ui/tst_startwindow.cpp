// The start-up window: start delay, animation and the one hand-over.
#include "dialogs/StartWindow.h"
#include "i18n/TextLookup.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The settings and texts are shared by all test functions, and init resets them before each one.
class TestStartWindow : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    TextLookup texts{env.folder()};

    // This finds a child by object name and stops the whole run with qFatal when it is missing. A
    // renamed widget then fails loudly instead of through a null pointer.
    template <typename T> static T *child(const StartWindow &window, const QString &name)
    {
        T *found = window.findChild<T *>(name);
        if (!found)
            qFatal("no child %s", qPrintable(name));
        return found;
    }
    static QTimer *timer(const StartWindow &window, const char *name)
    {
        return child<QTimer>(window, QLatin1String(name));
    }
    static QLabel *label(const StartWindow &window, const char *name)
    {
        return child<QLabel>(window, QLatin1String(name));
    }
    static QLabel *frame(const StartWindow &window, int i)
    {
        // The animation frames are the labels Image1_0, Image1_1 and Image1_2.
        return child<QLabel>(window, QStringLiteral("Image1_%1").arg(i));
    }

    // The visible animation frame, -1 for none or several.
    static int visibleFrame(const StartWindow &window)
    {
        int visible = -1;
        for (int i = 0; i < 3; ++i) {
            if (!frame(window, i)->isHidden()) {
                // A second visible frame ends the loop at once with -1.
                if (visible != -1)
                    return -1;
                visible = i;
            }
        }
        return visible;
    }

private Q_SLOTS:
    void init()
    {
        // Clearing settings and the language keeps a value written by one test from reaching the
        // next.
        settings.deleteAll();
        texts.SetCurrentLanguage(QString());
    }

    void startDelay_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("interval");
        // Only whole numbers from 1 to 65535 are taken, and surrounding blanks are allowed.
        // Everything else falls back to 2000 ms: zero, too large, negative, a fraction, words,
        // empty text and digits from another script.
        QTest::newRow("500") << "500" << 500;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("65535") << "65535" << 65535;
        QTest::newRow("blanks around") << " 750 " << 750;
        QTest::newRow("0 would never fire") << "0" << 2000;
        QTest::newRow("65536") << "65536" << 2000;
        QTest::newRow("negative") << "-5" << 2000;
        QTest::newRow("fraction") << "1.5" << 2000;
        QTest::newRow("words") << "schnell" << 2000;
        QTest::newRow("empty") << "" << 2000;
        QTest::newRow("huge") << "99999999999999999999" << 2000;
        QTest::newRow("other digits") << "١٢" << 2000;
    }
    void startDelay()
    {
        QFETCH(QString, setting);
        QFETCH(int, interval);
        settings.write("data", "startdelay", setting);
        // The loader is never called here, because the test stops the delay timer before it can
        // fire.
        StartWindow window(settings, texts, [] { return nullptr; });
        window.load();
        QCOMPARE(timer(window, "Timer2")->interval(), interval);
        QVERIFY(timer(window, "Timer2")->isActive());
        timer(window, "Timer2")->stop();
    }

    void withoutSettingWaitsTwoSeconds()
    {
        StartWindow window(settings, texts, [] { return nullptr; });
        window.load();
        QCOMPARE(timer(window, "Timer2")->interval(), 2000);
        QCOMPARE(timer(window, "Timer1")->interval(), 250);
        QVERIFY(timer(window, "Timer1")->isActive());
    }

    void loadShowsTexts()
    {
        // The stored language "english" wins over the language set earlier, and load switches the
        // texts to it.
        settings.write("data", "language", "english");
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        StartWindow window(settings, texts, [] { return nullptr; });
        window.load();
        QVERIFY(window.isVisible());
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("english"));
        QCOMPARE(label(window, "Label1")->text(), QStringLiteral("Loading..."));
        QCOMPARE(label(window, "Label3")->text(),
                 texts.GetLanguageString(QStringLiteral("license_information")));
        QVERIFY(!label(window, "Label3")->text().isEmpty());
        QCOMPARE(label(window, "Label6")->text(), QStringLiteral("Version 1.3"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Parlora loader"));
        QCOMPARE(window.size(), QSize(457, 233));
        QVERIFY(!label(window, "Image2")->pixmap().isNull());
        QCOMPARE(label(window, "Image2")->pixmap().size(), QSize(350, 100));
    }

    void missingLanguageFileShowsTheGermanTexts()
    {
        // For a language without a file, the current language still takes the stored name, but the
        // labels show the German texts.
        settings.write("data", "language", "klingonisch");
        StartWindow window(settings, texts, [] { return nullptr; });
        window.load();
        QCOMPARE(texts.CurrentLanguage(), QStringLiteral("klingonisch"));
        QCOMPARE(label(window, "Label1")->text(), QStringLiteral("Wird geladen..."));
        QVERIFY(!label(window, "Label3")->text().isEmpty());
        QCOMPARE(label(window, "Label6")->text(), QStringLiteral("Version 1.3"));
    }

    void animationShowsOneFrameAfterAnother()
    {
        StartWindow window(settings, texts, [] { return nullptr; });
        window.show();
        // Before any tick the last frame shows. Each tick moves one frame on modulo 3, giving 2 →
        // 0 → 1 → 2.
        QCOMPARE(visibleFrame(window), 2);
        QList<int> shown;
        for (int tick = 0; tick < 7; ++tick) {
            window.onAnimationTick();
            shown << visibleFrame(window);
        }
        QCOMPARE(shown, (QList<int>{0, 1, 2, 0, 1, 2, 0}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(frame(window, i)->pixmap().size(), QSize(32, 32));
    }

    void handsOverOnce()
    {
        QWidget mainWindow;
        int loads = 0;
        bool startWindowVisibleDuringLoad = false;
        StartWindow *self = nullptr;
        // The loader counts its calls, records whether the start window is still visible, and
        // calls onStartDelayOver again from inside the load.
        StartWindow window(settings, texts, [&]() -> QWidget * {
            ++loads;
            startWindowVisibleDuringLoad = self->isVisible();
            self->onStartDelayOver(); // a further tick while the main window loads
            return &mainWindow;
        });
        // self is set after construction, which works because the loader runs only from
        // onStartDelayOver.
        self = &window;
        window.load();
        window.onStartDelayOver();
        window.onStartDelayOver();
        // The nested call and the two later calls are all ignored, so the main window is loaded
        // only once. After that, both timers are stopped.
        QCOMPARE(loads, 1);
        QVERIFY(startWindowVisibleDuringLoad);
        QVERIFY(mainWindow.isVisible());
        QVERIFY(!window.isVisible());
        QVERIFY(!timer(window, "Timer1")->isActive());
        QVERIFY(!timer(window, "Timer2")->isActive());
    }

    void handOverComesAfterTheDelay()
    {
        // Two animation periods and more, so that a busy machine still shows a tick first.
        settings.write("data", "startdelay", "700");
        QWidget mainWindow;
        QElapsedTimer clock;
        qint64 loadedAfter = -1;
        qsizetype ticksBefore = 0;
        // The spy is made after the window because it watches the window's Timer1, so the loader
        // reaches it through this pointer.
        QSignalSpy *ticks = nullptr;
        StartWindow window(settings, texts, [&]() -> QWidget * {
            loadedAfter = clock.elapsed();
            ticksBefore = ticks->count();
            return &mainWindow;
        });
        QSignalSpy animation(timer(window, "Timer1"), &QTimer::timeout);
        ticks = &animation;
        clock.start();
        window.load();
        QTRY_VERIFY(mainWindow.isVisible());
        // 5% early on 700 ms is 665 ms, and 650 leaves room below that.
        QVERIFY(loadedAfter >= 650); // coarse timers may fire up to 5% early
        QVERIFY(ticksBefore >= 1);   // the animation ran while waiting
    }
};

QTEST_MAIN(TestStartWindow)
#include "tst_startwindow.moc"
