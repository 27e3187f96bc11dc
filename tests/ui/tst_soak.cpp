// A thousand random commands on the real window, the real engine and the sound server: Speak,
// Speak from the cursor, Pause, Stop, the sentence skips, the sliders, New and Export with
// Cancel, in both export modes. Afterwards the program still speaks, no export file is partial,
// no temporary file is left but the current one, and the live heap has not grown by more than
// kHeapGrowthBound. The seed is printed; PARLORA_SOAK_SEED replays it.
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "mainwindow/MainWindow.h"
#include "platform/Prompts.h"
#include "platform/SoundCheck.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "settings/MemorySettings.h"
#include "SoundFiles.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <deque>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace
{

constexpr int kCommands = 1000;
// What the program may keep after a thousand commands that it did not hold after the first
// hundred: caches of fonts and voices fill early, so this is room for noise, not for a leak of
// a speak's text, samples or files (a document's rendering alone is megabytes).
constexpr qint64 kHeapGrowthBound = qint64(16) << 20;

// Bytes the program has allocated and not freed (without the sanitizer's quarantine).
qint64 LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

// A few paragraphs of sentences of different lengths, some long enough to end a piece.
QString SoakText()
{
    QString text;
    for (int i = 0; i < 12; ++i) {
        text += QStringLiteral("Paragraph %1 begins here. It has a short sentence. ").arg(i);
        text += QStringLiteral("Then a longer one follows, which goes on about the weather, the "
                               "server in the cellar and the orange check on the third floor, so "
                               "that it runs well past the length of a piece of speech. ");
        text += QStringLiteral("The end.\n\n");
    }
    return text;
}

// Answers every question as a user who keeps going would: no to saving a changed document,
// OK to everything else, and a new file name in `folder` to every export.
class SoakPrompts : public Prompts
{
public:
    explicit SoakPrompts(QString folder) : m_folder(std::move(folder)) {}
    QStringList targets;
    int messages = 0;

    Button message(QWidget *, Icon, const QString &, const QString &, Buttons buttons) override
    {
        ++messages;
        return buttons.testFlag(No) ? No : Ok;
    }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &) override
    {
        static const char *const kExtensions[] = {"wav", "mp3", "ogg", "opus", "flac"};
        targets << m_folder + QStringLiteral("/export%1.%2")
                                  .arg(targets.size())
                                  .arg(QLatin1String(kExtensions[targets.size() % 5]));
        return targets.last();
    }

private:
    QString m_folder;
};

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void initTestCase()
    {
        PARLORA_REQUIRE_SOUND(SoundCardPresent(), "no sound server; scripts/test starts one");
    }

    void thousandRandomCommands()
    {
        const QByteArray given = qgetenv("PARLORA_SOAK_SEED");
        const quint32 seed =
            given.isEmpty() ? quint32(QDateTime::currentMSecsSinceEpoch()) : given.toUInt();
        qInfo("soak seed %u (PARLORA_SOAK_SEED=%u replays it)", seed, seed);
        std::mt19937 random(seed);
        const auto below = [&random](int n) { return int(random() % quint32(n)); };

        QTemporaryDir exports;
        MemorySettings settings;
        settings.write("controls", "chkDoSelText", "1");
        TextLookup texts(env.folder());
        SoakPrompts prompts(exports.path());
        RecordingLauncher launcher;
        RecordingErrorReporter reporter;
        EspeakSpeechControl voice{SpeechEngine::shared()};
        EspeakSpeechControl voice2{SpeechEngine::shared()};
        KnownSoundCheck soundCheck(true);
        MainWindow window(MainWindowServices{settings, texts, prompts, launcher, reporter, voice,
                                             voice2, soundCheck});
        window.load(QString());
        auto *doc = window.findChild<QPlainTextEdit *>(QStringLiteral("Doc"));
        const QList<QSlider *> sliders = {window.findChild<QSlider *>(QStringLiteral("Slider1")),
                                          window.findChild<QSlider *>(QStringLiteral("Slider2")),
                                          window.findChild<QSlider *>(QStringLiteral("Slider3"))};
        const auto trigger = [&window](const char *name) {
            window.findChild<QAction *>(QLatin1String(name))->trigger();
        };
        const QString text = SoakText();
        window.document().setText(text);
        // The commands given last, to say where a failure came.
        std::deque<QString> log;
        const auto note = [&log](int step, const QString &what) {
            log.push_back(QStringLiteral("%1 %2").arg(step).arg(what));
            if (log.size() > 20)
                log.pop_front();
        };
        const auto lastCommands = [&log] {
            return QStringList(log.begin(), log.end()).join(QStringLiteral("; "));
        };
        // Nothing speaks, the document is the text: the same state for both heap counts.
        const auto settle = [&] {
            trigger("mnuStop");
            if (window.session().IsPaused() != 0)
                trigger("mnuPause");
            window.document().setText(text);
            QTest::qWait(200);
            QCoreApplication::processEvents();
        };

        qint64 heapAfterWarmUp = 0;
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; step < kCommands; ++step) {
            if (step == 100) {
                settle();
                heapAfterWarmUp = LiveHeapBytes();
            }
            switch (below(12)) {
            case 0:
            case 1:
                note(step, QStringLiteral("Speak"));
                trigger("mnuSpeak");
                break;
            case 2: {
                const int at = below(int(window.document().text().size()) + 1);
                note(step, QStringLiteral("Speak from %1").arg(at));
                QTextCursor cursor = doc->textCursor();
                cursor.setPosition(std::min(at, doc->document()->characterCount() - 1));
                doc->setTextCursor(cursor);
                trigger("mnuSpeakFromCursor");
                break;
            }
            case 3:
                note(step, QStringLiteral("Pause"));
                trigger("mnuPause");
                break;
            case 4:
                note(step, QStringLiteral("Stop"));
                trigger("mnuStop");
                break;
            case 5:
                note(step, QStringLiteral("Next sentence"));
                trigger("mnuNextSentence");
                break;
            case 6:
                note(step, QStringLiteral("Previous sentence"));
                trigger("mnuPreviousSentence");
                break;
            case 7:
            case 8: {
                QSlider *slider = sliders[below(3)];
                const int value =
                    slider->minimum() + below(slider->maximum() - slider->minimum() + 1);
                note(step, QStringLiteral("%1 to %2").arg(slider->objectName()).arg(value));
                slider->setValue(value);
                break;
            }
            case 9:
                note(step, QStringLiteral("New"));
                trigger("mnuNew");
                doc->insertPlainText(text.first(below(int(text.size())) + 1));
                break;
            case 10: {
                const bool background = below(2) == 0;
                const int cancelAfter = below(800);
                note(step, QStringLiteral("Export (%1), Cancel after %2 ms")
                               .arg(background ? "background" : "synchronous")
                               .arg(cancelAfter));
                settings.setValue(SettingKeys::AsyncExport,
                                  background ? QStringLiteral("1") : QStringLiteral("0"));
                QTimer::singleShot(cancelAfter, &window, [&window] { window.cancelExport(); });
                trigger("mnuExport");
                break;
            }
            case 11:
                note(step, QStringLiteral("Edit"));
                doc->insertPlainText(QStringLiteral("An added sentence. "));
                break;
            }
            QTest::qWait(below(40));
            if (!reporter.shown.isEmpty())
                QFAIL(qPrintable(reporter.shown.first().Description + " after " + lastCommands()));
        }
        qInfo("%d commands in %lld ms, %d messages answered, %lld exports asked for", kCommands,
              clock.elapsed(), prompts.messages, qlonglong(prompts.targets.size()));

        // The program still speaks: every word of a sentence is heard.
        settle();
        const qint64 heapAtEnd = LiveHeapBytes();
        window.document().setText(QStringLiteral("Still speaking after all that."));
        QSignalSpy words(&voice, &SpeechControl::WordPosition);
        trigger("mnuSpeak");
        QTRY_VERIFY_WITH_TIMEOUT(words.count() >= 5, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(voice.Busy(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(voice2.Busy(), 0, 20000);
        QVERIFY2(reporter.shown.isEmpty(), qPrintable(lastCommands()));

        // Every export is whole or absent, and nothing half-written is left beside them.
        for (const QString &name : SoundFiles::FilesIn(exports.path())) {
            const QString path = exports.filePath(name);
            QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
            QVERIFY2(SoundFiles::Seconds(path) >= 0, qPrintable(name));
        }
        // One temporary file: that of the last Speak, of this copy.
        QStringList temporary;
        QDirIterator it(TempWaveFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.fileName() != u"lock")
                temporary << it.filePath();
        }
        QCOMPARE(temporary, QStringList{window.session().TempWavePath()});

        const qint64 growth = heapAtEnd - heapAfterWarmUp;
        qInfo("live heap after the warm-up %lld KiB, at the end %lld KiB (%+lld KiB; bound %lld "
              "KiB)",
              heapAfterWarmUp >> 10, heapAtEnd >> 10, growth / 1024, kHeapGrowthBound >> 10);
        QVERIFY2(growth < kHeapGrowthBound, qPrintable(QString::number(growth)));
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
