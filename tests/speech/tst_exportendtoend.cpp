// Two sentences spoken by the real engine and exported in every format, in both modes: what a
// user gets in the file is that speech, as long as the temporary rendering.
#include "engine/EspeakSpeechControl.h"
#include "export/SoundFileTransfer.h"
#include "export/SpeechExporter.h"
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
    std::unique_ptr<EspeakSpeechControl> voice;
    std::unique_ptr<EspeakSpeechControl> voice2;
    std::unique_ptr<SpeakingSession> session;

    qint32 englishVoice()
    {
        for (qint32 v = 1; v <= voice->VoiceCount(); ++v)
            if (voice->VoiceName(v).startsWith(QStringLiteral("English")))
                return v;
        return 1;
    }
    void speak()
    {
        session->SpeakText(
            {.text = kText, .voice = englishVoice(), .speed = 175, .volume = 100, .pitch = 50});
    }

    ExportOutcome exportTo(const ExportOrder &order)
    {
        SpeechExporter exporter(*voice, *voice2, *session);
        ExportOutcome outcome{ExportOutcome::Cancelled, QStringLiteral("timed out")};
        QEventLoop loop;
        connect(&exporter, &SpeechExporter::finished, &loop, [&](const ExportOutcome &ended) {
            outcome = ended;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        exporter.start(order);
        if (exporter.running())
            loop.exec();
        return outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        voice = std::make_unique<EspeakSpeechControl>();
        voice2 = std::make_unique<EspeakSpeechControl>();
        QVERIFY2(voice->engine().ready(), qPrintable(voice->engine().initError()));
        settings.setValue(SettingKeys::CorrectSpeech, QStringLiteral("0"));
        session = std::make_unique<SpeakingSession>(*voice, *voice2, settings, env.folder());
    }
    void cleanupTestCase()
    {
        voice->Stop();
        voice2->Stop();
        DeleteAllWaveFiles();
    }

    void init()
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
    }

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
        if (!synchronous)
            speak();
        const QString path = m_dir.filePath(QStringLiteral("speech.") +
                                            QLatin1String(SoundFormatInfo(format).extension));
        ExportOrder order;
        order.synchronous = synchronous;
        order.target = path;
        order.format = format;
        order.speak = [this] { speak(); };
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        QCOMPARE(SoundFileFormat(path), std::optional<SoundFormat>(format));

        // The same speech as the second control's rendering of that Speak, once it is done.
        QTRY_COMPARE_WITH_TIMEOUT(voice2->Busy(), 0, 20000);
        const QString temporary = TempWaveFileName(session->TempWaveNumber());
        const Sound rendered{SoundFiles::Seconds(temporary), SoundFiles::Level(temporary)};
        const Sound exported{SoundFiles::Seconds(path), SoundFiles::Level(path)};
        QVERIFY2(rendered.seconds > 2.0 && rendered.seconds < 6.0,
                 qPrintable(QString::number(rendered.seconds)));
        QVERIFY2(std::abs(exported.seconds - rendered.seconds) < 0.15,
                 qPrintable(
                     QStringLiteral("%1 against %2").arg(exported.seconds).arg(rendered.seconds)));
        QVERIFY2(std::abs(exported.rms - rendered.rms) < 0.2 * rendered.rms,
                 qPrintable(QStringLiteral("%1 against %2").arg(exported.rms).arg(rendered.rms)));
        QCOMPARE(SoundFiles::FilesIn(m_dir.path()), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(voice->OutputFile(), QString());
    }

    // Subtitles beside the file from the words of the rendering that was exported, and the
    // tags of the voice that spoke it.
    void subtitlesAndTagsOfTheRendering_data()
    {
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
        const QString path = m_dir.filePath(QStringLiteral("speech.") +
                                            QLatin1String(SoundFormatInfo(format).extension));
        ExportOrder order;
        order.synchronous = synchronous;
        order.target = path;
        order.format = format;
        order.speak = [this] { speak(); };
        order.tags.title = QStringLiteral("Greeting");
        order.subtitles = SubtitleFormat::Srt;
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        const QString srt = m_dir.filePath(QStringLiteral("speech.srt"));
        QString error;
        const auto cues =
            SubtitleChecks::Read(QStringLiteral("srt"), SoundFiles::Content(srt), error, 2, 42);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cues.size(), size_t(2));
        QCOMPARE(cues[0].text, QStringLiteral("Hello there."));
        QCOMPARE(cues[1].text, QStringLiteral("This is the second sentence."));
        QVERIFY(cues[0].startMs < 200);
        QVERIFY(cues[1].endMs <= qint64(SoundFiles::Seconds(path) * 1000));

        const auto tags = TagReaders::ByFfprobe(path);
        QVERIFY2(tags.error.isEmpty(), qPrintable(tags.error));
        QCOMPARE(tags.fields.value(QStringLiteral("title")), QStringLiteral("Greeting"));
        QVERIFY2(tags.fields.value(QStringLiteral("comment"))
                     .startsWith(QStringLiteral("Spoken by Parlora 1.3.2 (English")),
                 qPrintable(tags.fields.value(QStringLiteral("comment"))));
        QVERIFY(!tags.fields.value(QStringLiteral("language")).isEmpty());
    }

    // A subtitle document: the real voice placed at each cue.
    void subtitleDocumentAtItsCues()
    {
        voice->SetCurrentVoice(englishVoice());
        const QString path = m_dir.filePath(QStringLiteral("dub.wav"));
        ExportOrder order;
        order.target = path;
        order.cues = {{0, 1500, QStringLiteral("Good morning.")},
                      {5000, 6000, QStringLiteral("Pick up the phone.")},
                      {10000, 12000, QStringLiteral("Take care.")}};
        const ExportOutcome outcome = exportTo(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        int rate = 0;
        const auto samples = SoundFiles::Samples(path, &rate);
        QVERIFY(qint64(samples.size()) >= qint64(rate) * 12);
        for (const qint64 cue : {0, 5000, 10000}) {
            qint64 onset = -1;
            for (size_t i = size_t(std::max<qint64>(cue - 200, 0) * rate / 1000);
                 i < samples.size() && onset < 0; ++i)
                if (std::abs(int(samples[i])) > 400)
                    onset = qint64(i) * 1000 / rate;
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
        QVERIFY2(seconds > 0 && seconds < 2000, qPrintable(QString::number(seconds)));
        QCOMPARE(voice->OutputFile(), QString());
    }
};

QTEST_GUILESS_MAIN(TestExportEndToEnd)
#include "tst_exportendtoend.moc"
