// Two sentences spoken by the real engine and exported in every format, in both modes: what a
// user gets in the file is that speech, as long as the temporary rendering. No case needs a
// sound server: ctest runs them with one and with none reachable.
#include "engine/EspeakSpeechControl.h"
#include "EnglishVoice.h"
#include "errors/ErrorNumbers.h"
#include "export/SoundFileTransfer.h"
#include "export/SpeechExporter.h"
#include "FileSizeLimit.h"
#include "settings/MemorySettings.h"
#include "SoundFiles.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "SubtitleChecks.h"
#include "TagReaders.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace
{

struct Sound {
    double seconds = -1;
    double rms = 0;
};

const QString kText = QStringLiteral("Hello there. This is the second sentence.");

} // namespace

Q_DECLARE_METATYPE(SoundFormat)

class TestExportEndToEnd : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    QTemporaryDir m_dir;
    // The first control, which speaks and whose current voice the subtitle document uses; after
    // each export its OutputFile must be empty again.
    std::unique_ptr<EspeakSpeechControl> voice;
    // The second control; tests wait on its Busy count before reading the temporary rendering or
    // judging a failed rendering.
    std::unique_ptr<EspeakSpeechControl> voice2;
    // Built once in initTestCase on both controls, the settings and the environment folder, and
    // shared by every test except the one that needs controls of its own.
    std::unique_ptr<SpeakingSession> session;

    qint32 englishVoice() { return FirstEnglishVoice(*voice); }
    // Every Speak of the shared session uses the same text, voice, speed 175, volume 100 and pitch
    // 50, so durations and levels of different renderings can be compared.
    void speak()
    {
        session->SpeakText(
            {.text = kText, .voice = englishVoice(), .speed = 175, .volume = 100, .pitch = 50});
    }

    // An export order whose target lies in the emptied directory and whose speak callback starts
    // that same Speak; background tests speak before exporting instead.
    ExportOrder orderFor(const QString &name, bool synchronous)
    {
        ExportOrder order;
        order.synchronous = synchronous;
        order.target = m_dir.filePath(name);
        order.speak = [this] { speak(); };
        return order;
    }

    ExportOutcome exportTo(const ExportOrder &order)
    {
        return exportTo(*voice, *voice2, *session, order);
    }
    // Runs one export to its end in a local event loop; the outcome is whatever finished
    // delivered, or Cancelled with "timed out" if the one-minute timer quit the loop first.
    ExportOutcome exportTo(SpeechControl &first, SpeechControl &second, SpeakingSession &with,
                           const ExportOrder &order)
    {
        SpeechExporter exporter(first, second, with);
        ExportOutcome outcome{ExportOutcome::Cancelled, QStringLiteral("timed out")};
        QEventLoop loop;
        connect(&exporter, &SpeechExporter::finished, &loop, [&](const ExportOutcome &ended) {
            outcome = ended;
            loop.quit();
        });
        // An upper bound, so an export that never finishes fails its test instead of blocking the
        // whole run.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        exporter.start(order);
        // A quit called before exec has no effect, so entering the loop after an export that
        // already finished inside start would wait out the full minute.
        if (exporter.running())
            loop.exec();
        return outcome;
    }

private Q_SLOTS:
    // The session is built last because it takes both controls and the settings; a control whose
    // engine is not ready stops the run with the engine's own error.
    void initTestCase()
    {
        voice = std::make_unique<EspeakSpeechControl>();
        voice2 = std::make_unique<EspeakSpeechControl>();
        QVERIFY2(voice->engine().ready(), qPrintable(voice->engine().initError()));
        settings.setValue(SettingKeys::CorrectSpeech, QStringLiteral("0"));
        session = std::make_unique<SpeakingSession>(*voice, *voice2, settings, env.folder());
    }
    // Stops both controls and removes the wave files the session rendered in the environment
    // folder.
    void cleanupTestCase()
    {
        voice->Stop();
        voice2->Stop();
        session->DeleteAllWaveFiles();
    }

    // Empties the export directory, hidden files included, so FilesIn sees only what the current
    // test wrote.
    void init()
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
    }

    // One row per entry of SoundFormats in each mode, named from the mode and the extension, for
    // example "sync wav".
    void bothModesGiveTheSpokenSentences_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<SoundFormat>("format");
        for (const bool synchronous : {false, true}) {
            for (const SoundFormatEntry &entry : SoundFormats())
                QTest::addRow("%s %s", synchronous ? "sync" : "async", entry.extension)
                    << synchronous << entry.format;
        }
    }
    void bothModesGiveTheSpokenSentences()
    {
        QFETCH(bool, synchronous);
        QFETCH(SoundFormat, format);
        // In background mode the speech is already running when the export starts; in synchronous
        // mode the order's callback starts it.
        if (!synchronous)
            speak();
        ExportOrder order =
            orderFor(QStringLiteral("speech.") + QLatin1String(SoundFormatInfo(format).extension),
                     synchronous);
        order.format = format;
        const QString path = order.target;
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        // The format is read back from the file, so a file that only carries the right extension
        // does not pass.
        QCOMPARE(SoundFileFormat(path), std::optional<SoundFormat>(format));

        // The same speech as the second control's rendering of that Speak, once it is done.
        QTRY_COMPARE_WITH_TIMEOUT(voice2->Busy(), 0, 20000);
        // Once the second control is idle, this is the temporary rendering of the Speak just
        // exported.
        const QString temporary = session->TempWavePath();
        const Sound rendered{SoundFiles::Seconds(temporary), SoundFiles::Level(temporary)};
        const Sound exported{SoundFiles::Seconds(path), SoundFiles::Level(path)};
        // The two sentences at speed 175 last between two and six seconds.
        QVERIFY2(rendered.seconds > 2.0 && rendered.seconds < 6.0,
                 qPrintable(QString::number(rendered.seconds)));
        // For example, a 3.40 s rendering lets the export lie strictly between 3.25 s and 3.55 s.
        QVERIFY2(std::abs(exported.seconds - rendered.seconds) < 0.15,
                 qPrintable(
                     QStringLiteral("%1 against %2").arg(exported.seconds).arg(rendered.seconds)));
        // For example, a rendering at level 0.10 needs the export strictly between 0.08 and 0.12.
        QVERIFY2(std::abs(exported.rms - rendered.rms) < 0.2 * rendered.rms,
                 qPrintable(QStringLiteral("%1 against %2").arg(exported.rms).arg(rendered.rms)));
        // No temporary or partial file may be left beside the exported one.
        QCOMPARE(SoundFiles::FilesIn(m_dir.path()), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(voice->OutputFile(), QString());
    }

    // Subtitles beside the file from the words of the rendering that was exported, and the
    // tags of the voice that spoke it.
    void subtitlesAndTagsOfTheRendering_data()
    {
        // Three rows that cover both modes and three formats, so the sidecar and tags are checked
        // for more than one container.
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<SoundFormat>("format");
        QTest::newRow("async mp3") << false << SoundFormat::Mp3;
        QTest::newRow("async wav") << false << SoundFormat::Wav;
        QTest::newRow("sync flac") << true << SoundFormat::Flac;
    }
    void subtitlesAndTagsOfTheRendering()
    {
        QFETCH(bool, synchronous);
        QFETCH(SoundFormat, format);
        if (!synchronous)
            speak();
        ExportOrder order =
            orderFor(QStringLiteral("speech.") + QLatin1String(SoundFormatInfo(format).extension),
                     synchronous);
        order.format = format;
        const QString path = order.target;
        order.tags.title = QStringLiteral("Greeting");
        order.subtitles = SubtitleFormat::Srt;
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        // The subtitles lie beside the export, with the same base name and the srt extension.
        const QString srt = m_dir.filePath(QStringLiteral("speech.srt"));
        QString error;
        const auto cues =
            SubtitleChecks::Read(QStringLiteral("srt"), SoundFiles::Content(srt), error, 2, 42);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cues.size(), size_t(2));
        QCOMPARE(cues[0].text, QStringLiteral("Hello there."));
        QCOMPARE(cues[1].text, QStringLiteral("This is the second sentence."));
        // The speech starts at the start of the file, and the last cue ends no later than the
        // sound does.
        QVERIFY(cues[0].startMs < 200);
        QVERIFY(cues[1].endMs <= qint64(SoundFiles::Seconds(path) * 1000));

        // The tags are read back by ffprobe, from the file as written.
        const auto tags = TagReaders::ByFfprobe(path);
        QVERIFY2(tags.error.isEmpty(), qPrintable(tags.error));
        QCOMPARE(tags.fields.value(QStringLiteral("title")), QStringLiteral("Greeting"));
        // The comment tag must begin with the fixed prefix naming the English voice that spoke.
        QVERIFY2(tags.fields.value(QStringLiteral("comment"))
                     .startsWith(QStringLiteral("Spoken by Parlora 1.3.2 (English")),
                 qPrintable(tags.fields.value(QStringLiteral("comment"))));
        QVERIFY(!tags.fields.value(QStringLiteral("language")).isEmpty());
    }

    // A subtitle document: the real voice placed at each cue.
    void subtitleDocumentAtItsCues()
    {
        // A subtitle document carries no Speak request, so the voice is set on the control
        // beforehand.
        voice->SetCurrentVoice(englishVoice());
        const QString path = m_dir.filePath(QStringLiteral("dub.wav"));
        ExportOrder order;
        order.target = path;
        // Cues given as start and end in milliseconds, followed by their text.
        order.cues = {{0, 1500, QStringLiteral("Good morning.")},
                      {5000, 6000, QStringLiteral("Pick up the phone.")},
                      {10000, 12000, QStringLiteral("Take care.")}};
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        int rate = 0;
        const auto samples = SoundFiles::Samples(path, &rate);
        // The last cue ends at 12000 ms, so at 22050 Hz there must be at least 264600 samples.
        QVERIFY(qint64(samples.size()) >= qint64(rate) * 12);
        for (const qint64 cue : {0, 5000, 10000}) {
            qint64 onset = -1;
            // Scans from 200 ms before each cue, clamped to the start, for the first sample above
            // magnitude 400; for the 5000 ms cue at 22050 Hz the scan starts at sample 105840.
            for (size_t i = size_t(std::max<qint64>(cue - 200, 0) * rate / 1000);
                 i < samples.size() && onset < 0; ++i)
                if (std::abs(int(samples[i])) > 400)
                    onset = qint64(i) * 1000 / rate;
            // The sound must begin within 50 ms of where its cue says, on either side.
            QVERIFY2(
                std::abs(onset - cue) <= 50,
                qPrintable(QStringLiteral("cue at %1 ms, speech at %2 ms").arg(cue).arg(onset)));
        }
    }

    // Stop during a synchronous export ends the rendering, and the file keeps what was
    // rendered up to then.
    void stopEndsASynchronousExport()
    {
        const QString path = m_dir.filePath(QStringLiteral("stopped.wav"));
        ExportOrder order;
        order.synchronous = true;
        order.target = path;
        // A thousand repetitions are asked for, and the session is stopped 300 ms after the Speak
        // starts.
        order.speak = [this] {
            session->SpeakText({.text = kText.repeated(1000),
                                .voice = englishVoice(),
                                .speed = 175,
                                .volume = 100,
                                .pitch = 50});
            QTimer::singleShot(300, this, [this] { session->StopSpeech(); });
        };
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        // A thousand times about three seconds were asked for.
        const double seconds = SoundFiles::Seconds(path);
        // A length above zero shows that the rendered part was kept, and one below 2000 s shows
        // that Stop cut the rendering short.
        QVERIFY2(seconds > 0 && seconds < 2000, qPrintable(QString::number(seconds)));
        QCOMPARE(voice->OutputFile(), QString());
    }

    // Pause is for the ear: an export started while the speech is paused renders all the same,
    // and the speech stays paused.
    void exportWhilePaused_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("background") << false;
        QTest::newRow("synchronous") << true;
    }
    void exportWhilePaused()
    {
        QFETCH(bool, synchronous);
        // Paused before any Speak, so both modes start their speech while paused.
        session->Pause();
        if (!synchronous)
            speak();
        const ExportOrder order = orderFor(QStringLiteral("paused.wav"), synchronous);
        const ExportOutcome outcome = exportTo(order);
        // Read before StopSpeech, which is needed to clear the pause for the next tests.
        const bool stillPaused = session->IsPaused() != 0;
        session->StopSpeech();
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        QVERIFY(stillPaused);
        const double seconds = SoundFiles::Seconds(order.target);
        QVERIFY2(seconds > 2.0 && seconds < 6.0, qPrintable(QString::number(seconds)));
    }

    // A failure belongs to the speak it happened in: a Speak that found no sound server fails,
    // and a later export, which needs none, does not.
    void anOldDeviceFailureDoesNotFailALaterExport_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("background") << false;
        QTest::newRow("synchronous") << true;
    }
    void anOldDeviceFailureDoesNotFailALaterExport()
    {
        QFETCH(bool, synchronous);
        // The old value is saved and restored; the variable points at a socket that does not
        // exist, so any output that looks for a server fails.
        const QByteArray server = qgetenv("PULSE_SERVER");
        const bool serverSet = qEnvironmentVariableIsSet("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/parlora-no-sound-server");
        // Controls of their own, whose outputs look for the server anew.
        EspeakSpeechControl first;
        EspeakSpeechControl second;
        SpeakingSession alone(first, second, settings, env.folder());
        const SpeakRequest request{
            .text = kText, .voice = englishVoice(), .speed = 175, .volume = 100, .pitch = 50};
        QSignalSpy failures(&first, &SpeechControl::SpeechFailed);
        alone.SpeakText(request);
        // The environment is restored before the first check, so a failed check cannot leave the
        // variable pointing nowhere.
        const bool failed = QTest::qWaitFor([&] { return failures.count() > 0; }, 15000);
        if (serverSet)
            qputenv("PULSE_SERVER", server);
        else
            qunsetenv("PULSE_SERVER");
        QVERIFY(failed);
        // The second argument of SpeechFailed carries the error number.
        QCOMPARE(failures.first().at(1).toInt(), ErrorNumber::NoDevice);

        ExportOrder order = orderFor(QStringLiteral("after.wav"), synchronous);
        // The export speaks through the session whose Speak failed, not through the shared one.
        order.speak = [&] { alone.SpeakText(request); };
        const ExportOutcome outcome = exportTo(first, second, alone, order);
        alone.StopSpeech();
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        const double seconds = SoundFiles::Seconds(order.target);
        QVERIFY2(seconds > 2.0 && seconds < 6.0, qPrintable(QString::number(seconds)));
    }
    // The temporary rendering of one Speak failed (the disk was full); the next Speak renders
    // its own file, which the export takes.
    void anOldFileFailureDoesNotFailALaterExport()
    {
        // The spy watches the second control, whose temporary rendering is the one that hits the
        // limit.
        QSignalSpy failures(voice2.get(), &SpeechControl::SpeechFailed);
        {
            // The file size limit holds only in this scope, and the rendering of twenty
            // repetitions is waited out inside it.
            const FileSizeLimit limit(64 * 1024);
            session->SpeakText({.text = kText.repeated(20),
                                .voice = englishVoice(),
                                .speed = 175,
                                .volume = 100,
                                .pitch = 50});
            QVERIFY(QTest::qWaitFor([&] { return voice2->Busy() == 0; }, 20000));
        }
        // Exactly one failure, and it must be the file access error.
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 5000);
        QCOMPARE(failures.first().at(1).toInt(), ErrorNumber::FileAccess);
        // A fresh Speak, rendered after the limit is gone, is the one the export takes.
        speak();
        const ExportOrder order = orderFor(QStringLiteral("after.wav"), false);
        const ExportOutcome outcome = exportTo(order);
        session->StopSpeech();
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        const double seconds = SoundFiles::Seconds(order.target);
        QVERIFY2(seconds > 2.0 && seconds < 6.0, qPrintable(QString::number(seconds)));
    }

    // "Silence the second output" is kept as a setting, but the file is always the speech as
    // heard: never a silent file reported as exported.
    void silencingTheSecondOutputLeavesTheFileAlone()
    {
        // Indexed by the setting's value, 0 for off and 1 for on.
        double levels[2] = {};
        for (const char *hidden : {"0", "1"}) {
            settings.setValue(SettingKeys::HideSecondWavData, QString::fromLatin1(hidden));
            speak();
            const ExportOrder order = orderFor(QStringLiteral("hidden%1.wav").arg(hidden), false);
            const ExportOutcome outcome = exportTo(order);
            // Reset right after the export, so a failed check cannot leave the setting on for
            // later tests.
            settings.setValue(SettingKeys::HideSecondWavData, QStringLiteral("0"));
            session->StopSpeech();
            QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
            // hidden[0] - '0' turns "0" into index 0 and "1" into index 1.
            levels[hidden[0] - '0'] = SoundFiles::Level(order.target);
        }
        // The file made with the setting off must be audible speech, not silence.
        QVERIFY2(levels[0] > 0.01, qPrintable(QString::number(levels[0])));
        // With the setting on, the level must stay within 20% of the level with it off.
        QVERIFY2(std::abs(levels[1] - levels[0]) < 0.2 * levels[0],
                 qPrintable(QStringLiteral("%1 against %2").arg(levels[1]).arg(levels[0])));
    }
};

// A test main without a GUI application, which runs the slots of TestExportEndToEnd in order.
QTEST_GUILESS_MAIN(TestExportEndToEnd)
#include "tst_exportendtoend.moc"
