// The export from the order to the file in its place, against scripted speech controls and
// real files: both modes, every format, the wait for the rendering, cancel, and failures that
// must leave no file and an existing one as it was.
#include "export/SoundFileTransfer.h"
#include "export/SoundFileWriter.h"
#include "export/SpeechExporter.h"
#include "FakeSpeechControl.h"
#include "FileSizeLimit.h"
#include "settings/MemorySettings.h"
#include "SoundFiles.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "SpecialFiles.h"
#include "SubtitleChecks.h"
#include "TagReaders.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{

} // namespace

using namespace SoundFiles;

// Registers SoundFormat as a metatype so that it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(SoundFormat)

class TestSpeechExporter : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    // One directory for the whole test object; init empties and recreates it, so FilesIn sees only
    // what the current test made.
    QTemporaryDir m_dir;
    std::unique_ptr<FakeSpeechControl> voice;
    std::unique_ptr<FakeSpeechControl> voice2;
    // Built in init from both controls and the settings; the exporter is built after it because it
    // takes the session.
    std::unique_ptr<SpeakingSession> session;
    std::unique_ptr<SpeechExporter> exporter;

    QString target(const QString &name) const { return m_dir.filePath(name); }
    // The session's temporary wave file, which the asynchronous export reads.
    QString temporaryFile() const { return session->TempWavePath(); }

    // Runs the export to its end; `during` runs once it has started.
    ExportOutcome run(const ExportOrder &order, const std::function<void()> &during = {})
    {
        // Stays as it is when finished never arrives within 20 s, so a hang shows up as an
        // unexpected Cancelled instead of blocking the test.
        ExportOutcome outcome{ExportOutcome::Cancelled, QStringLiteral("never finished")};
        QEventLoop loop;
        // The lambda captures loop and outcome by reference, so the connection is removed before
        // they go out of scope.
        const auto connection = connect(exporter.get(), &SpeechExporter::finished, &loop,
                                        [&](const ExportOutcome &ended) {
                                            outcome = ended;
                                            loop.quit();
                                        });
        // Ends the loop after 20 s even if finished never comes.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        exporter->start(order);
        if (during)
            during();
        // If finished has already come, during start or during, the loop is not entered; entering
        // it would only return at the 20 s timer.
        if (exporter->running())
            loop.exec();
        disconnect(connection);
        return outcome;
    }
    ExportOrder asynchronous(const QString &path, SoundFormat format = SoundFormat::Wav)
    {
        // Only target and format are set; every other field keeps its default.
        ExportOrder order;
        order.target = path;
        order.format = format;
        return order;
    }
    // A synchronous order whose Speak renders `seconds` of speech into the first control's
    // file as `renderedAs` and keeps it busy for a moment, as the engine does.
    ExportOrder synchronous(const QString &path, SoundFormat format, SoundFormat renderedAs,
                            double seconds = 1.0)
    {
        ExportOrder order;
        order.synchronous = true;
        order.target = path;
        order.format = format;
        // Called by the exporter in synchronous mode. It writes the tone into whatever file the
        // exporter has set on the first control, then reports that control busy for 150 ms.
        order.speak = [this, renderedAs, seconds] {
            session->SpeakText({.text = QStringLiteral("Zwei Sätze. Hier."),
                                .voice = 1,
                                .speed = 175,
                                .volume = 100,
                                .pitch = 50});
            WriteTone(voice->OutputFile(), seconds, renderedAs);
            voice->setBusy(1);
            // Uses voice as context, so the timer is dropped if the control is destroyed first.
            QTimer::singleShot(150, voice.get(), [this] { voice->setBusy(0); });
        };
        return order;
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        voice = std::make_unique<FakeSpeechControl>();
        voice2 = std::make_unique<FakeSpeechControl>();
        session = std::make_unique<SpeakingSession>(*voice, *voice2, settings, env.folder());
        exporter = std::make_unique<SpeechExporter>(*voice, *voice2, *session);
        // A 10 ms poll keeps the waits on busy controls short.
        exporter->setPollInterval(10);
        session->SetSecondVoiceControlFilename();
        // Emptied and recreated, so a file left by an earlier test cannot satisfy FilesIn.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }
    void cleanup()
    {
        // The exporter goes first, then the session's wave files are deleted.
        exporter.reset();
        session->DeleteAllWaveFiles();
    }

    // --- asynchronous: the temporary file of the last Speak

    // The samples of the temporary file, as they are, with the tags added at the end.
    void asynchronousWavIsACopyOfTheTemporaryFile()
    {
        WriteTone(temporaryFile(), 1.5);
        const QByteArray temporary = Content(temporaryFile());
        ExportOrder order = asynchronous(target(QStringLiteral("speech.wav")));
        order.tags.title = QStringLiteral("Brief");
        const ExportOutcome outcome = run(order);
        QCOMPARE(outcome.kind, ExportOutcome::Finished);
        const QByteArray exported = Content(target(QStringLiteral("speech.wav")));
        // Skips the first 8 bytes, the RIFF tag and total size, which grow when tags are appended;
        // only the span of the original file is compared, so appended tags are allowed.
        QCOMPARE(exported.mid(8, temporary.size() - 8), temporary.mid(8));
        const auto tags =
            TagReaders::ByTagLib(target(QStringLiteral("speech.wav")), SoundFormat::Wav);
        QCOMPARE(tags.fields.value(QStringLiteral("title")), QStringLiteral("Brief"));
        QCOMPARE(tags.fields.value(QStringLiteral("comment")),
                 QStringLiteral("Spoken by Parlora 1.3.2"));
        // Only the target remains: no temporary copy is left in the folder.
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("speech.wav")});
    }

    void asynchronousConvertsIntoTheFormat_data()
    {
        QTest::addColumn<SoundFormat>("format");
        // One row per format except WAV, each named by its extension.
        for (const SoundFormatEntry &entry : SoundFormats())
            if (entry.format != SoundFormat::Wav)
                QTest::newRow(entry.extension) << entry.format;
    }
    void asynchronousConvertsIntoTheFormat()
    {
        QFETCH(SoundFormat, format);
        WriteTone(temporaryFile(), 2.0);
        // The name says nothing of the format: the order does.
        const QString path = target(QStringLiteral("speech"));
        QCOMPARE(run(asynchronous(path, format)).kind, ExportOutcome::Finished);
        // SoundFileFormat reads the content, since the name has no extension.
        QCOMPARE(SoundFileFormat(path), std::optional<SoundFormat>(format));
        QVERIFY(std::abs(Seconds(path) - 2.0) < 0.1);
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("speech")});
    }

    void asynchronousBeforeAnySpeakFails()
    {
        // No Speak has run, so the temporary file does not exist and the reason is the system text
        // for ENOENT.
        const ExportOutcome outcome = run(asynchronous(target(QStringLiteral("speech.wav"))));
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        QCOMPARE(outcome.reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }

    // What the second control still renders is waited for, not copied in part.
    void asynchronousWaitsForTheRendering()
    {
        // 2000 characters give the exporter a guessed length against which fraction() is measured.
        session->SpeakText(
            {.text = QString(2000, u'a'), .voice = 1, .speed = 175, .volume = 100, .pitch = 50});
        WriteTone(temporaryFile(), 0.5);
        // With the second control busy, the exporter has to wait before it copies.
        voice2->setBusy(1);
        const QString path = target(QStringLiteral("speech.flac"));
        double seen = 0;
        // After 200 ms the target must still be absent. The temporary file is then rewritten with
        // 3 s, so the 3 s result proves the copy was made after the wait ended.
        const ExportOutcome outcome = run(asynchronous(path, SoundFormat::Flac), [&] {
            QTest::qWait(200);
            QVERIFY(!QFile::exists(path));
            seen = exporter->fraction();
            WriteTone(temporaryFile(), 3.0);
            voice2->setBusy(0);
        });
        QCOMPARE(outcome.kind, ExportOutcome::Finished);
        QVERIFY(std::abs(Seconds(path) - 3.0) < 0.1);
        // Half a second of the guessed length of 2000 characters: some, not all.
        QVERIFY2(seen > 0 && seen < 0.5, qPrintable(QString::number(seen)));
    }

    void temporaryFileGoneWhileWaitingFails()
    {
        WriteTone(temporaryFile(), 0.5);
        voice2->setBusy(1);
        const ExportOutcome outcome =
            run(asynchronous(target(QStringLiteral("speech.mp3")), SoundFormat::Mp3), [&] {
                // The file disappears while the exporter waits; the export fails and leaves
                // nothing in the folder.
                QFile::remove(temporaryFile());
                voice2->setBusy(0);
            });
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }

    void renderingFailureOfTheSecondControlFails()
    {
        WriteTone(temporaryFile(), 0.5);
        voice2->failOn(QStringLiteral("Busy"));
        const ExportOutcome outcome = run(asynchronous(target(QStringLiteral("speech.wav"))));
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        // The control's own failure text is passed through as the reason, unchanged.
        QCOMPARE(outcome.reason, QStringLiteral("Busy refused"));
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }

    // --- synchronous: the first control renders into a file beside the target

    void synchronousRendersIntoTheFile_data()
    {
        QTest::addColumn<SoundFormat>("format");
        QTest::addColumn<SoundFormat>("renderedAs");
        QTest::newRow("wav") << SoundFormat::Wav << SoundFormat::Wav;
        QTest::newRow("mp3 from a WAV rendering") << SoundFormat::Mp3 << SoundFormat::Wav;
        QTest::newRow("opus from a WAV rendering") << SoundFormat::Opus << SoundFormat::Wav;
        QTest::newRow("ogg rendered as ogg") << SoundFormat::OggVorbis << SoundFormat::OggVorbis;
    }
    void synchronousRendersIntoTheFile()
    {
        QFETCH(SoundFormat, format);
        QFETCH(SoundFormat, renderedAs);
        // The extension is taken from the format's entry so that each row gets a matching name.
        const QString path =
            target(QStringLiteral("speech.") + QLatin1String(SoundFormatInfo(format).extension));
        QCOMPARE(run(synchronous(path, format, renderedAs, 1.5)).kind, ExportOutcome::Finished);
        QCOMPARE(SoundFileFormat(path), std::optional<SoundFormat>(format));
        QVERIFY(std::abs(Seconds(path) - 1.5) < 0.1);
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QFileInfo(path).fileName()});

        // Into a hidden file beside the target, then back to the sound device.
        const QStringList outputs = voice->callsNamed(QStringLiteral("SetOutputFile"));
        QCOMPARE(outputs.size(), 2);
        QVERIFY(outputs[0].startsWith(QStringLiteral("SetOutputFile(") + m_dir.path() +
                                      QStringLiteral("/.speech.")));
        QCOMPARE(outputs[1], QStringLiteral("SetOutputFile()"));
        QCOMPARE(voice->OutputFile(), QString());
        // The second control waited for the export and then went on.
        QCOMPARE(voice2->callsNamed(QStringLiteral("Pause")).size(), 1);
        QCOMPARE(voice2->callsNamed(QStringLiteral("Resume")).size(), 1);
        QVERIFY(!voice2->paused());
    }

    void synchronousKeepsAPauseOfTheUser()
    {
        session->Pause();
        // Drops the calls recorded so far, so the Pause made by session->Pause() is not counted.
        voice2->takeCalls();
        const QString path = target(QStringLiteral("speech.wav"));
        QCOMPARE(run(synchronous(path, SoundFormat::Wav, SoundFormat::Wav)).kind,
                 ExportOutcome::Finished);
        // A pause the user made is not lifted by the export.
        QVERIFY(voice2->callsNamed(QStringLiteral("Resume")).isEmpty());
        QVERIFY(voice2->paused());
    }

    void synchronousFailureLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("busy cannot be read") << "Busy"
                                             << "Busy refused";
        QTest::newRow("speak refused") << "Speak"
                                       << "Speak refused";
        QTest::newRow("output file refused") << "SetOutputFile"
                                             << "SetOutputFile refused";
        // With no failure, speak only calls Speak and writes nothing into the file, so the export
        // must fail; the empty reason skips the reason check.
        QTest::newRow("nothing rendered") << ""
                                          << "";
    }
    void synchronousFailureLeavesTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        const QString path = target(QStringLiteral("speech.mp3"));
        // The existing target must survive every failure byte for byte.
        WriteContent(path, "the file that was there");
        if (!failure.isEmpty())
            voice->failOn(failure);
        ExportOrder order;
        order.synchronous = true;
        order.target = path;
        order.format = SoundFormat::Mp3;
        order.speak = [this] { voice->Speak(QStringLiteral("Text")); };
        const ExportOutcome outcome = run(order);
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        if (!reason.isEmpty())
            QCOMPARE(outcome.reason, reason);
        QCOMPARE(Content(path), QByteArray("the file that was there"));
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("speech.mp3")});
        // Failures are cleared before the control is read, then the first control's output file
        // must be empty again.
        voice->clearFailures();
        QCOMPARE(voice->OutputFile(), QString());
    }

    // --- cancel

    void cancelLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("waiting for the temporary file") << false;
        QTest::newRow("rendering") << true;
    }
    void cancelLeavesTheOldFile()
    {
        QFETCH(bool, synchronous);
        const QString path = target(QStringLiteral("speech.wav"));
        WriteContent(path, "old");
        WriteTone(temporaryFile(), 0.5);
        // Both controls report busy, so the export is still waiting or rendering when cancel comes
        // 100 ms later.
        voice->setBusy(1);
        voice2->setBusy(1);
        ExportOrder order = asynchronous(path);
        order.synchronous = synchronous;
        order.speak = [this] { WriteTone(voice->OutputFile(), 0.5); };
        const ExportOutcome outcome = run(order, [this] {
            QTest::qWait(100);
            exporter->cancel();
        });
        QCOMPARE(outcome.kind, ExportOutcome::Cancelled);
        QCOMPARE(Content(path), QByteArray("old"));
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("speech.wav")});
        // Only the synchronous mode renders on the first control, so only that mode must stop it.
        QCOMPARE(voice->callsNamed(QStringLiteral("Stop")).size(), synchronous ? 1 : 0);
        QCOMPARE(voice->OutputFile(), QString());
    }

    void cancelDuringAConversion()
    {
        // 120 s of tone keeps the Opus conversion running long enough for the fraction to pass 0.1
        // before cancel.
        WriteTone(temporaryFile(), 120.0);
        const QString path = target(QStringLiteral("speech.opus"));
        const ExportOutcome outcome = run(asynchronous(path, SoundFormat::Opus), [this] {
            QTRY_VERIFY(exporter->fraction() > 0.1);
            exporter->cancel();
        });
        QCOMPARE(outcome.kind, ExportOutcome::Cancelled);
        // A cancelled conversion leaves no partial target or temporary file.
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }

    // --- targets and disks that refuse

    void targetThatCannotBeWrittenFails_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("error");
        // plain is a regular file, so a path below it fails with ENOTDIR; gone is never created,
        // so its path fails with ENOENT.
        QTest::newRow("async, below a plain file") << false << "plain/speech.wav" << ENOTDIR;
        QTest::newRow("sync, below a plain file") << true << "plain/speech.wav" << ENOTDIR;
        QTest::newRow("async, folder gone") << false << "gone/speech.mp3" << ENOENT;
        QTest::newRow("sync, folder gone") << true << "gone/speech.mp3" << ENOENT;
    }
    void targetThatCannotBeWrittenFails()
    {
        QFETCH(bool, synchronous);
        QFETCH(QString, where);
        QFETCH(int, error);
        QFile plain(target(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        WriteTone(temporaryFile(), 0.5);
        int speaks = 0;
        ExportOrder order = asynchronous(target(where), SoundFormat::Mp3);
        order.synchronous = synchronous;
        // The count shows that the target is checked before speak would run.
        order.speak = [&speaks] { ++speaks; };
        const ExportOutcome outcome = run(order);
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        QCOMPARE(outcome.reason, QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(speaks, 0);
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("plain")});
    }

    void targetThatIsNoPlainFileIsKept_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QString>("kind"); // fifo, device, read-only
        QTest::addColumn<QString>("reason");
        // System text for EACCES, expected for the read-only row.
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
        for (const bool synchronous : {false, true}) {
            const char *mode = synchronous ? "sync, " : "async, ";
            QTest::addRow("%sa named pipe", mode) << synchronous << "fifo"
                                                  << "named pipe";
            QTest::addRow("%sa device", mode) << synchronous << "device"
                                              << "device";
            QTest::addRow("%sa read-only file", mode) << synchronous << "read-only" << denied;
        }
    }
    void targetThatIsNoPlainFileIsKept()
    {
        QFETCH(bool, synchronous);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = target(QStringLiteral("speech.wav"));
        if (kind == u"fifo") {
            SpecialFiles::MakeFifo(path);
        } else if (kind == u"device") {
            // The returned path is used because it may differ from the one requested.
            path = SpecialFiles::MakeNullDevice(path);
        } else {
            WriteContent(path, "old");
            // Read for owner and group only, so writing it must fail with permission denied.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        WriteTone(temporaryFile(), 0.5);
        ExportOrder order = asynchronous(path);
        order.synchronous = synchronous;
        order.speak = [this] { WriteTone(voice->OutputFile(), 0.5); };
        const ExportOutcome outcome = run(order);
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        // Only a part of the reason is required, since the reason can carry more text around it.
        QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
        if (kind == u"fifo")
            QVERIFY(SpecialFiles::IsFifo(path));
        else if (kind == u"device")
            QVERIFY(SpecialFiles::IsCharacterDevice(path));
        else
            QCOMPARE(Content(path), QByteArray("old"));
        // Nothing was left beside it (a pipe or a device is no file of the listing).
        QCOMPARE(FilesIn(m_dir.path()),
                 kind == u"read-only" ? QStringList{QStringLiteral("speech.wav")} : QStringList());
    }

    void fullDiskLeavesTheOldFile_data()
    {
        QTest::addColumn<SoundFormat>("format");
        QTest::newRow("copy") << SoundFormat::Wav;
        QTest::newRow("conversion") << SoundFormat::Flac;
    }
    void fullDiskLeavesTheOldFile()
    {
        QFETCH(SoundFormat, format);
        WriteTone(temporaryFile(), 10.0);
        const QString path = target(QStringLiteral("speech"));
        WriteContent(path, "old");
        ExportOutcome outcome;
        {
            // The 64 KiB limit lasts only for this block, so the reads below are not affected.
            const FileSizeLimit limit(64 * 1024);
            outcome = run(asynchronous(path, format));
        }
        QCOMPARE(outcome.kind, ExportOutcome::Failed);
        // Reaching the limit gives EFBIG, whether the samples are copied or converted.
        QCOMPARE(outcome.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(Content(path), QByteArray("old"));
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("speech")});
    }

    // --- a subtitle document: its cues at their times, in either mode

    void subtitleDocumentIsSpokenAtItsCues_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("async") << false;
        QTest::newRow("sync") << true;
    }
    void subtitleDocumentIsSpokenAtItsCues()
    {
        QFETCH(bool, synchronous);
        ExportOrder order = asynchronous(target(QStringLiteral("dub.flac")), SoundFormat::Flac);
        order.synchronous = synchronous;
        // Also writes VTT subtitles next to the sound file.
        order.subtitles = SubtitleFormat::Vtt;
        // 1.2 s of room for 2.9 s of tone: too long even at one and a half times the speed.
        order.cues = {
            {0, 1000, QStringLiteral("Guten Morgen."), 3},
            {3800, 4000, QStringLiteral("Ein langer Satz, viel zu lang für die Zeit."), 7},
            {5000, 6000, QStringLiteral("Danke."), 11},
            {10000, 11500, QStringLiteral("Ende."), 15}};
        const ExportOutcome outcome = run(order);
        QVERIFY2(outcome.kind == ExportOutcome::Finished, qPrintable(outcome.reason));
        int rate = 0;
        const auto samples = Samples(target(QStringLiteral("dub.flac")), &rate);
        QCOMPARE(rate, 22050);
        // At least 11.5 s of samples: 11500 × 22050 / 1000 = 253575.
        QVERIFY(qint64(samples.size()) >= 11500 * 22050 / 1000);
        // Index of the first nonzero sample at or after ms, turned back into milliseconds; -1 if
        // silence lasts to the end.
        const auto onsetAfter = [&](qint64 ms) {
            for (size_t i = size_t(ms * rate / 1000); i < samples.size(); ++i)
                if (samples[i] != 0)
                    return qint64(i) * 1000 / rate;
            return qint64(-1);
        };
        QCOMPARE(onsetAfter(0), 0);
        QCOMPARE(onsetAfter(3000), 3800);
        // The last cue starts no later than 1 ms after its 10 s mark.
        QVERIFY(onsetAfter(9000) - 10000 <= 1);
        // Spoken at one and a half times the voice's 150 words a minute: 2.01 s for 1.2 s.
        const auto overruns = exporter->overruns();
        // Only the long second cue runs over.
        QCOMPARE(overruns.size(), size_t(1));
        // 2.01 s spoken minus 1.2 s of room gives 0.81 s; the 7 is the line number the cue
        // carries.
        QCOMPARE(CueSchedule::overrunText(overruns[0], order.cues),
                 QStringLiteral("line 7: the cue at 00:00:03,800 ran over by 0.81 s"));
        // The subtitles say where each cue was spoken: the third after the one that ran over.
        QString error;
        const auto cues = SubtitleChecks::Read(QStringLiteral("vtt"),
                                               Content(target(QStringLiteral("dub.vtt"))), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cues.size(), size_t(4));
        // The third cue is pushed back to start where the long one ended, after its own 5 s mark.
        QCOMPARE(cues[2].startMs, cues[1].endMs);
        QVERIFY(cues[2].startMs > 5000);
        // A subtitle export never calls Speak on the first control, in either mode.
        QCOMPARE(voice->callsNamed(QStringLiteral("Speak")), QStringList());
        const auto tags =
            TagReaders::ByTagLib(target(QStringLiteral("dub.flac")), SoundFormat::Flac);
        // The language tag of the German cues.
        QCOMPARE(tags.fields.value(QStringLiteral("language")), QStringLiteral("de"));
    }

    void replacedFileKeepsItsPermissions()
    {
        WriteTone(temporaryFile(), 0.5);
        const QString path = target(QStringLiteral("speech.wav"));
        // An empty existing file whose mode the export must keep.
        WriteContent(path, {});
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(path, permissions));
        QCOMPARE(run(asynchronous(path)).kind, ExportOutcome::Finished);
        // Owner, group and others, as stored (the "user" flags only repeat the owner's).
        QCOMPARE(QFile::permissions(path) & 0x7077, permissions);
        // The replaced file holds exactly the samples of the temporary file.
        QCOMPARE(Samples(path), Samples(temporaryFile()));
    }
};

// Supplies main with a QCoreApplication, since no test here needs a GUI.
QTEST_GUILESS_MAIN(TestSpeechExporter)
#include "tst_speechexporter.moc"
