// The window's export of a long text with the engine handed parlora-render as its worker
// program: the file job goes to run processes, in both modes. The sound and the subtitles are
// those of every other number of processes and of parlora-render itself; a worker that cannot
// start or dies fails the export, and a cancel ends it, each with no file and no process left.
#include "ChildProgram.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SpeechEngine.h"
#include "EnglishVoice.h"
#include "export/SpeechExporter.h"
#include "GeneratedProse.h"
#include "parallel/SpeechRuns.h"
#include "ProcessTree.h"
#include "settings/MemorySettings.h"
#include "SoundFiles.h"
#include "speaking/SpeakingSession.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <unistd.h>

namespace
{

const QString kProgram = QStringLiteral(PARLORA_RUNTIME_DIR "/parlora-render");

QString prose(int sentences)
{
    return GeneratedProse(sentences, 29u, 7);
}

// What an export left: the sound file's samples and the subtitles beside it.
struct Exported {
    ExportOutcome outcome;
    std::vector<int16_t> samples;
    QByteArray subtitles;
    std::vector<int16_t> temporary; // the background rendering, in that mode
};

} // namespace

class TestExportRuns : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    QTemporaryDir m_dir;
    std::shared_ptr<SpeechEngine> engine = SpeechEngine::shared();
    std::unique_ptr<EspeakSpeechControl> voice;
    std::unique_ptr<EspeakSpeechControl> voice2;
    std::unique_ptr<SpeakingSession> session;
    const QString text = prose(150);
    // Long enough that its processes are still at work when a test befalls them.
    const QString longText = prose(900);
    QString spoken = text;
    QTextDocument m_document;

    qint32 englishVoice() { return FirstEnglishVoice(*voice); }
    void speak()
    {
        // As the window speaks its text box: taken a part at a time while it is spoken.
        m_document.setPlainText(spoken);
        session->SpeakText({.text = QString(),
                            .document = &m_document,
                            .documentStart = 0,
                            .documentEnd = m_document.characterCount() - 1,
                            .voice = englishVoice(),
                            .speed = 190,
                            .volume = 80,
                            .pitch = 45});
    }

    // Runs `order` to its end; `during` is called on every progress while it renders.
    ExportOutcome run(ExportOrder order, const std::function<void(SpeechExporter &)> &during = {})
    {
        SpeechExporter exporter(*voice, *voice2, *session);
        exporter.setPollInterval(20);
        ExportOutcome outcome{ExportOutcome::Cancelled, QStringLiteral("timed out")};
        QEventLoop loop;
        connect(&exporter, &SpeechExporter::finished, &loop, [&](const ExportOutcome &ended) {
            outcome = ended;
            loop.quit();
        });
        if (during)
            connect(
                &exporter, &SpeechExporter::progressed, &loop, [&] { during(exporter); },
                Qt::QueuedConnection);
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        // What the last Speak still says on the sound device would come first.
        session->StopSpeech();
        if (!order.synchronous)
            speak();
        order.speak = [this] { speak(); };
        exporter.start(order);
        if (exporter.running())
            loop.exec();
        return outcome;
    }

    Exported exportWith(bool synchronous, const QString &program, int jobs)
    {
        engine->setRunProcesses(program, jobs);
        ExportOrder order;
        order.synchronous = synchronous;
        order.target = m_dir.filePath(QStringLiteral("book.wav"));
        order.subtitles = SubtitleFormat::Srt;
        Exported got;
        got.outcome = run(order);
        got.samples = SoundFiles::Samples(order.target);
        got.subtitles = SoundFiles::Content(m_dir.filePath(QStringLiteral("book.srt")));
        if (!synchronous) {
            if (!QTest::qWaitFor([this] { return voice2->Busy() == 0; }, 60000))
                got.outcome = {ExportOutcome::Failed, QStringLiteral("still rendering")};
            got.temporary = SoundFiles::Samples(session->TempWavePath());
        }
        return got;
    }

    // Until the export has run processes, then `befall` on them.
    static std::function<void(SpeechExporter &)> once(std::function<void(SpeechExporter &)> befall)
    {
        auto done = std::make_shared<bool>(false);
        return [done, befall](SpeechExporter &exporter) {
            if (*done || ProcessTree::DescendantsOf(getpid()).size() < 2)
                return;
            *done = true;
            befall(exporter);
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFile::exists(kProgram));
        QVERIFY(text.size() >= 3 * SpeechRuns::kParallelThreshold / 2);
        voice = std::make_unique<EspeakSpeechControl>(engine);
        voice2 = std::make_unique<EspeakSpeechControl>(engine);
        QVERIFY2(engine->ready(), qPrintable(engine->initError()));
        settings.setValue(SettingKeys::CorrectSpeech, QStringLiteral("0"));
        session = std::make_unique<SpeakingSession>(*voice, *voice2, settings, env.folder());
    }
    void cleanupTestCase()
    {
        voice->Stop();
        voice2->Stop();
        session->DeleteAllWaveFiles();
        engine->setRunProcesses(QString(), 0);
    }
    void init()
    {
        spoken = text;
        settings.setValue(SettingKeys::CorrectSpeech, QStringLiteral("0"));
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
    }

    void theSameSpeechForEveryNumberOfProcesses_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("synchronous") << true;
        QTest::newRow("background") << false;
    }
    void theSameSpeechForEveryNumberOfProcesses()
    {
        QFETCH(bool, synchronous);
        const Exported one = exportWith(synchronous, kProgram, 1);
        QVERIFY2(one.outcome.kind == ExportOutcome::Finished, qPrintable(one.outcome.reason));
        const Exported three = exportWith(synchronous, kProgram, 3);
        QVERIFY2(three.outcome.kind == ExportOutcome::Finished, qPrintable(three.outcome.reason));
        const Exported here = exportWith(synchronous, QString(), 0);
        QVERIFY2(here.outcome.kind == ExportOutcome::Finished, qPrintable(here.outcome.reason));

        // A minute and more of speech, with a cue per sentence.
        QVERIFY(one.samples.size() > size_t(22050) * 60);
        QVERIFY(one.subtitles.count("-->") >= 100);
        QVERIFY(one.samples == three.samples);
        QCOMPARE(three.subtitles, one.subtitles);
        if (!synchronous) {
            QVERIFY(three.temporary == three.samples);
            QVERIFY(one.temporary == one.samples);
        }
        // Spoken in one process the library carries its state over the runs' borders (and
        // in the background over the other control's pieces): the same speech, not the same
        // samples.
        QCOMPARE(here.subtitles.count("-->"), one.subtitles.count("-->"));
        QVERIFY(std::abs(double(here.samples.size()) / double(one.samples.size()) - 1) < 0.01);
    }

    // The export's speech is that of parlora-render in its run processes.
    void theSameSpeechAsTheRenderProgram()
    {
        const Exported exported = exportWith(true, kProgram, 2);
        QVERIFY2(exported.outcome.kind == ExportOutcome::Finished,
                 qPrintable(exported.outcome.reason));
        const QString input = m_dir.filePath(QStringLiteral("book.txt"));
        SoundFiles::WriteContent(input, text.toUtf8());
        const QString output = m_dir.filePath(QStringLiteral("rendered.wav"));
        const auto ran = ChildProgram::Output(
            kProgram,
            {QStringLiteral("--voice"), voice->VoiceName(englishVoice()),
             QStringLiteral("--no-correction"), QStringLiteral("--rate"), QStringLiteral("190"),
             QStringLiteral("--volume"), QStringLiteral("80"), QStringLiteral("--pitch"),
             QStringLiteral("45"), QStringLiteral("--jobs"), QStringLiteral("3"),
             QStringLiteral("--subtitles"), QStringLiteral("srt"), input, QStringLiteral("-o"),
             output},
            300000);
        QVERIFY(ran);
        QVERIFY(exported.samples == SoundFiles::Samples(output));
        QCOMPARE(exported.subtitles,
                 SoundFiles::Content(m_dir.filePath(QStringLiteral("rendered.srt"))));
    }

    // The pronunciation list applies in every run process; the words keep their places in the
    // text as written.
    void theListAppliesInTheProcesses()
    {
        const Exported plain = exportWith(true, kProgram, 2);
        env.writeFile(QStringLiteral("resources/language.dat"),
                      "river,crocodile river crossing\r\n");
        settings.setValue(SettingKeys::CorrectSpeech, QStringLiteral("1"));
        const Exported listed = exportWith(true, kProgram, 2);
        QVERIFY2(listed.outcome.kind == ExportOutcome::Finished, qPrintable(listed.outcome.reason));
        QVERIFY(double(listed.samples.size()) > 1.05 * double(plain.samples.size()));
        QCOMPARE(listed.subtitles.count("-->"), plain.subtitles.count("-->"));
        QVERIFY(listed.subtitles.contains("river"));
        QVERIFY(!listed.subtitles.contains("crocodile"));
    }

    // The export ends with the failure's message, and nothing is left of it.
    void aFailingWorkerFailsTheExport_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<QString>("message");
        for (const bool synchronous : {true, false}) {
            const char *mode = synchronous ? "synchronous" : "background";
            QTest::addRow("%s, no worker program", mode)
                << synchronous << QStringLiteral("/nonexistent/parlora-render") << false
                << QStringLiteral("could not be started: /nonexistent/parlora-render");
            QTest::addRow("%s, a worker killed", mode)
                << synchronous << kProgram << true << QStringLiteral("signal 9");
        }
    }
    void aFailingWorkerFailsTheExport()
    {
        QFETCH(bool, synchronous);
        QFETCH(QString, program);
        QFETCH(bool, kill);
        QFETCH(QString, message);
        engine->setRunProcesses(program, 2);
        spoken = longText;
        ExportOrder order;
        order.synchronous = synchronous;
        order.target = m_dir.filePath(QStringLiteral("book.mp3"));
        order.format = SoundFormat::Mp3;
        std::vector<pid_t> seen;
        const ExportOutcome outcome =
            run(order, once([&](SpeechExporter &) {
                    seen = ProcessTree::DescendantsOf(getpid());
                    // Every worker: in the synchronous mode the second control renders
                    // the same speak in run processes of its own.
                    for (const pid_t worker : ProcessTree::ChildrenOf(getpid()))
                        if (kill)
                            ::kill(worker, SIGKILL);
                }));
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        QVERIFY2(outcome.reason.contains(message), qPrintable(outcome.reason));
        QCOMPARE(!seen.empty(), kill);
        QTRY_COMPARE_WITH_TIMEOUT(voice2->Busy(), 0, 30000);
        QCOMPARE(SoundFiles::FilesIn(m_dir.path()), QStringList());
        QTRY_VERIFY(ProcessTree::StillThere(seen).empty());
        QVERIFY(ProcessTree::ChildrenOf(getpid()).empty());
    }

    void cancelEndsTheWorkers_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("synchronous") << true;
        QTest::newRow("background") << false;
    }
    void cancelEndsTheWorkers()
    {
        QFETCH(bool, synchronous);
        engine->setRunProcesses(kProgram, 2);
        spoken = longText;
        ExportOrder order;
        order.synchronous = synchronous;
        order.target = m_dir.filePath(QStringLiteral("book.ogg"));
        order.format = SoundFormat::OggVorbis;
        std::vector<pid_t> seen;
        size_t workers = 0;
        const ExportOutcome outcome = run(order, once([&](SpeechExporter &exporter) {
                                              seen = ProcessTree::DescendantsOf(getpid());
                                              workers = ProcessTree::ChildrenOf(getpid()).size();
                                              exporter.cancel();
                                          }));
        QCOMPARE(outcome.kind, ExportOutcome::Cancelled);
        QVERIFY(!seen.empty());
        // The second control's rendering waits while the export's processes speak.
        QVERIFY(workers <= 2);
        // The background rendering goes on for a later export until it is stopped.
        voice2->Stop();
        QCOMPARE(SoundFiles::FilesIn(m_dir.path()), QStringList());
        QTRY_VERIFY(ProcessTree::StillThere(seen).empty());
        QVERIFY(ProcessTree::ChildrenOf(getpid()).empty());
    }
};

QTEST_GUILESS_MAIN(TestExportRuns)
#include "tst_exportruns.moc"
