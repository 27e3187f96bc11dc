// The temporary WAV files of the speaking session with the real engine: one file however
// often Speak is pressed, and a rendering into a name drawn again replaces the one before.
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "settings/MemorySettings.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QTime>

namespace
{

QStringList temporaryFiles()
{
    QStringList names;
    for (const QString &name : QDir(TempWaveFolder()).entryList(QDir::Files)) {
        if (IsTempWaveFileName(name))
            names << name;
    }
    return names;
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

    void init() { DeleteAllWaveFiles(); }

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
        QCOMPARE(temporaryFiles(),
                 QStringList{QFileInfo(TempWaveFileName(session.TempWaveNumber())).fileName()});
        // The last one renders on to its end.
        QVERIFY(QTest::qWaitFor([&] { return voice2.Busy() == 0; }, 60000));
        QVERIFY(!voice2.failed());
        QVERIFY(samplesIn(TempWaveFileName(session.TempWaveNumber())) > 60 * 22050);
        session.StopSpeech();
    }

    void speakInTheSameSecondReplacesTheFile()
    {
        const auto engine = SpeechEngine::shared();
        EspeakSpeechControl voice(engine), voice2(engine);
        SpeakingSession session(voice, voice2, settings, env.folder());
        const QString second = QStringLiteral("Only this is in the file.");
        // Both at the start of a second: the same number is drawn twice.
        QVERIFY(QTest::qWaitFor([] { return QTime::currentTime().msec() < 200; }, 2000));
        session.SpeakText(request(longText()));
        const qint32 first = session.TempWaveNumber();
        session.SpeakText(request(second));
        QCOMPARE(session.TempWaveNumber(), first);
        QVERIFY(QTest::qWaitFor([&] { return voice2.Busy() == 0; }, 30000));
        session.StopSpeech();

        EspeakSpeechControl alone(engine);
        const QString reference = env.programFolder() + QStringLiteral("/alone.wav");
        alone.SetOutputFile(reference);
        QVERIFY(alone.Speak(second));
        QVERIFY(QTest::qWaitFor([&] { return alone.Busy() == 0; }, 30000));
        const qint64 expected = samplesIn(reference);
        QVERIFY(expected > 22050);
        // The engine does not render a text to quite the same samples twice.
        const qint64 got = samplesIn(TempWaveFileName(first));
        QVERIFY2(std::abs(got - expected) < expected / 10,
                 qPrintable(QStringLiteral("%1 samples for %2").arg(got).arg(expected)));
    }
};

QTEST_GUILESS_MAIN(TestSpeakingFiles)
#include "tst_speakingfiles.moc"
