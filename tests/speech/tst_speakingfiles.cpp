// The temporary WAV files of the speaking session with the real engine: one file however
// often Speak is pressed, and each Speak, of this copy or another, renders into a file of its
// own.
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "settings/MemorySettings.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QTime>

namespace
{

// Every temporary file of every copy, by its path below the cache folder.
QStringList temporaryFiles()
{
    QStringList names;
    QDirIterator it(TempWaveFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (IsTempWaveFileName(it.fileName()))
            names << QDir(TempWaveFolder()).relativeFilePath(it.filePath());
    }
    return names;
}

QString relative(const QString &path)
{
    return QDir(TempWaveFolder()).relativeFilePath(path);
}

qint64 samplesIn(const QString &path)
{
    return (QFileInfo(path).size() - 44) / 2;
}

QString longText()
{
    return QStringLiteral("The same long text is spoken once more from its start. ").repeated(300);
}

} // namespace

class TestSpeakingFiles : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

    SpeakRequest request(const QString &text) const
    {
        SpeakRequest r;
        r.text = text;
        r.voice = 1;
        r.speed = 175;
        r.volume = 100;
        r.pitch = 50;
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        PARLORA_REQUIRE_SOUND(
            SoundCardPresent(),
            "no sound server: run through scripts/test, which starts a null sink");
    }

    void init() { QDir(TempWaveFolder()).removeRecursively(); }

    void manySpeaksLeaveOneFile()
    {
        const auto engine = SpeechEngine::shared();
        EspeakSpeechControl voice(engine), voice2(engine);
        SpeakingSession session(voice, voice2, settings, env.folder());
        QSet<qint32> numbers;
        // Over three seconds, so that several numbers are drawn.
        for (int i = 0; i < 20; ++i) {
            QVERIFY(!session.SpeakText(request(longText())).failed());
            numbers.insert(session.TempWaveNumber());
            QTest::qWait(150);
        }
        QVERIFY(numbers.size() >= 2);
        QCOMPARE(temporaryFiles(), QStringList{relative(session.TempWavePath())});
        // The last one renders on to its end.
        QVERIFY(QTest::qWaitFor([&] { return voice2.Busy() == 0; }, 60000));
        QVERIFY(!voice2.failed());
        QVERIFY(samplesIn(session.TempWavePath()) > 60 * 22050);
        session.StopSpeech();
    }

    // Two Speaks within one second, in one copy and in two copies of the program: each has a
    // file of its own with only its own speech, and a copy that starts deletes none of the
    // other's.
    void speaksInTheSameSecondKeepTheirOwnFiles()
    {
        const auto engine = SpeechEngine::shared();
        EspeakSpeechControl voice(engine), voice2(engine), other(engine), other2(engine);
        SpeakingSession session(voice, voice2, settings, env.folder());
        const QString second = QStringLiteral("Only this is in the file.");
        // All at the start of a second: the same number is drawn each time.
        QVERIFY(QTest::qWaitFor([] { return QTime::currentTime().msec() < 200; }, 2000));
        session.SpeakText(request(longText()));
        const QString firstPath = session.TempWavePath();
        session.SpeakText(request(second));
        const QString path = session.TempWavePath();
        QVERIFY(path != firstPath);
        // Another copy starts and speaks.
        SpeakingSession copy(other, other2, settings, env.folder());
        copy.DeleteAllWaveFiles();
        copy.SpeakText(request(longText()));
        QVERIFY(copy.TempWavePath() != path);
        QVERIFY(QTest::qWaitFor([&] { return voice2.Busy() == 0 && other2.Busy() == 0; }, 60000));
        QVERIFY(!voice2.failed() && !other2.failed());
        QCOMPARE(temporaryFiles().size(), 2);
        QVERIFY(!QFileInfo::exists(firstPath));

        EspeakSpeechControl alone(engine);
        const QString reference = env.programFolder() + QStringLiteral("/alone.wav");
        alone.SetOutputFile(reference);
        QVERIFY(alone.Speak(second));
        QVERIFY(QTest::qWaitFor([&] { return alone.Busy() == 0; }, 30000));
        const qint64 expected = samplesIn(reference);
        QVERIFY(expected > 22050);
        // The engine does not render a text to quite the same samples twice.
        const qint64 got = samplesIn(path);
        QVERIFY2(std::abs(got - expected) < expected / 10,
                 qPrintable(QStringLiteral("%1 samples for %2").arg(got).arg(expected)));
        QVERIFY(samplesIn(copy.TempWavePath()) > 60 * 22050);
        session.StopSpeech();
        copy.StopSpeech();
        // The copy closes: its files go, the first copy's stay.
        copy.DeleteAllWaveFiles();
        QCOMPARE(temporaryFiles(), QStringList{relative(path)});
    }
};

QTEST_GUILESS_MAIN(TestSpeakingFiles)
#include "tst_speakingfiles.moc"
