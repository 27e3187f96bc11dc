/*
 * Checks the engine's voice list against what the espeak-ng program itself lists, the language-id
 * files in the resources folder, the fallback from language tags to numbers, the bounds on voice
 * numbers, and the clamping of speed, pitch and volume. One EspeakSpeechControl is built in
 * initTestCase and shared by every later slot. A voice or value set by one slot therefore stays in
 * place for the next. Most calls are followed by a check of failed(), which reports how the call
 * just before it went.
 */
#include "ChildProgram.h"
#include "TestEnvironment.h"

#include "engine/EspeakSpeechControl.h"
#include "engine/LanguageCodes.h"
#include "platform/CodePage.h"
#include "SilentSoundServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The voice catalogue, the language-name lists and the parameter ranges.
class TestSpeechVoices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyLanguageVoiceInBothSexes();
    void languageCodesAreNamedInBothLists_data();
    void languageCodesAreNamedInBothLists();
    void voiceLanguage_data();
    void voiceLanguage();
    void languageTagFallback_data();
    void languageTagFallback();
    void voiceNumbers_data();
    void voiceNumbers();
    void invalidVoiceKeepsCurrent();
    void valuesAreClamped_data();
    void valuesAreClamped();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<EspeakSpeechControl> m_voice;
};

void TestSpeechVoices::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    // The engine starts beside a sound server that takes connections and never answers: it
    // plays through an output of its own, so the library never asks the server (and holds
    // no shared memory of its client).
    QTemporaryDir dir;
    SilentSoundServer server(dir.filePath(QStringLiteral("silent")));
    // PULSE_SERVER is read by the PulseAudio client library. It is unset again once the engine is
    // built, so only the engine's start sees the silent server.
    qputenv("PULSE_SERVER", server.address());
    // The time covers building the engine and the first VoiceCount, and must stay under 10 s.
    QElapsedTimer clock;
    clock.start();
    m_voice = std::make_unique<EspeakSpeechControl>();
    QVERIFY(m_voice->engine().ready());
    QVERIFY(m_voice->VoiceCount() > 0);
    const qint64 took = clock.elapsed();
    qunsetenv("PULSE_SERVER");
    QVERIFY2(!server.asked(), "the engine's start connected to the sound server");
    QVERIFY2(took < 10000, qPrintable(QString::number(took)));
    // Walks this process's open descriptors through /proc. No link target may name pulseaudio,
    // i.e. the client library left nothing of its own open.
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
        QVERIFY2(!fd.symLinkTarget().contains(QStringLiteral("pulseaudio")),
                 qPrintable(fd.symLinkTarget()));
}

void TestSpeechVoices::everyLanguageVoiceInBothSexes()
{
    // The command-line program lists the same language voices, one a line after a heading.
    const auto listed =
        ChildProgram::Output(QStringLiteral("espeak-ng"), {QStringLiteral("--voices")});
    QVERIFY(listed);
    // The trimmed output has a heading plus one line a voice, so the newline count equals the
    // voice count: a heading and 3 voices give 4 lines and 3 newlines.
    const int languageVoices = QString::fromUtf8(*listed).trimmed().count(u'\n');
    QVERIFY(languageVoices > 100);

    const qint32 count = m_voice->VoiceCount();
    // Each language voice is offered twice, once per sex.
    QCOMPARE(count, 2 * languageVoices);
    QSet<QString> names;
    int male = 0, female = 0;
    // Voices are numbered from 1 up to the count.
    for (qint32 n = 1; n <= count; ++n) {
        const QString name = m_voice->VoiceName(n);
        QVERIFY2(!name.isEmpty() && !m_voice->failed(), qPrintable(QString::number(n)));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        const qint32 gender = m_voice->VoiceGender(n);
        // 2 is male and 1 female, the same mapping that voiceLanguage expects.
        QVERIFY(gender == 1 || gender == 2);
        (gender == 2 ? male : female) += 1;
    }
    QCOMPARE(male, languageVoices);
    QCOMPARE(female, languageVoices);
}

void TestSpeechVoices::languageCodesAreNamedInBothLists_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("english") << QStringLiteral("english");
    QTest::newRow("deutsch") << QStringLiteral("deutsch");
}

void TestSpeechVoices::languageCodesAreNamedInBothLists()
{
    QFETCH(QString, language);
    QFile file(m_env->resourcesFolder() + QStringLiteral("/language_id.%1.dat").arg(language));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // With every '\n' preceded by '\r', splitting on '\n' leaves a final empty piece, which is
    // skipped. Each remaining line then loses only its '\r' to chopped(1).
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // Every record: a number, a comma and a quoted name in the 8-bit code page.
    static const QRegularExpression record(QStringLiteral("^(\\d+),\"([^\"]+)\"$"));
    QSet<qint32> named;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString text = CodePage::decode(line.chopped(1));
        // The decoded name must encode back into the code page.
        QVERIFY2(CodePage::canEncode(text), line.constData());
        const auto match = record.match(text);
        QVERIFY2(match.hasMatch(), line.constData());
        // The same number named twice fails.
        QVERIFY2(!named.contains(match.captured(1).toInt()), line.constData());
        named.insert(match.captured(1).toInt());
    }
    // Every voice's language number must appear in the list, and so must NoLanguageId.
    for (qint32 n = 1; n <= m_voice->VoiceCount(); ++n)
        QVERIFY2(named.contains(m_voice->VoiceLanguage(n)), qPrintable(m_voice->VoiceName(n)));
    QVERIFY(named.contains(LanguageCodes::NoLanguageId));
}

void TestSpeechVoices::voiceLanguage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("lcid");
    QTest::newRow("German") << QStringLiteral("German female") << 1031;
    QTest::newRow("American") << QStringLiteral("English (America) male") << 1033;
    QTest::newRow("Scottish English") << QStringLiteral("English (Scotland) male") << 2057;
    QTest::newRow("Brazilian") << QStringLiteral("Portuguese (Brazil) female") << 1046;
    // An unlisted language gets 4096, the same value as an unknown or empty tag in
    // languageTagFallback.
    QTest::newRow("none") << QStringLiteral("Esperanto male") << 4096;
}

void TestSpeechVoices::voiceLanguage()
{
    QFETCH(QString, name);
    QFETCH(qint32, lcid);
    for (qint32 n = 1; n <= m_voice->VoiceCount(); ++n) {
        if (m_voice->VoiceName(n) == name) {
            QCOMPARE(m_voice->VoiceLanguage(n), lcid);
            // The leading blank matters: "German female" also ends in "male", but not in " male",
            // so it expects 1.
            QCOMPARE(m_voice->VoiceGender(n), name.endsWith(QStringLiteral(" male")) ? 2 : 1);
            return;
        }
    }
    // Reached only when no voice has this exact name.
    QFAIL("voice not listed");
}

void TestSpeechVoices::languageTagFallback_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<qint32>("lcid");
    QTest::newRow("region") << QByteArray("en-US") << 1033;
    // The private-use suffix is dropped, giving the same number as the Scottish voice.
    QTest::newRow("private use") << QByteArray("en-gb-x-rp") << 2057;
    QTest::newRow("script") << QByteArray("cmn-latn-pinyin") << 2052;
    QTest::newRow("unknown") << QByteArray("tlh") << 4096;
    QTest::newRow("empty") << QByteArray() << 4096;
}

void TestSpeechVoices::languageTagFallback()
{
    QFETCH(QByteArray, tag);
    QFETCH(qint32, lcid);
    QCOMPARE(LanguageCodes::lcidForLanguage(tag), lcid);
}

void TestSpeechVoices::voiceNumbers_data()
{
    QTest::addColumn<qint32>("voice");
    QTest::addColumn<bool>("fails");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("first") << 1 << false;
    QTest::newRow("negative") << -1 << true;
    QTest::newRow("past the end") << 100000 << true;
}

void TestSpeechVoices::voiceNumbers()
{
    QFETCH(qint32, voice);
    QFETCH(bool, fails);
    const QString name = m_voice->VoiceName(voice);
    QCOMPARE(m_voice->failed(), fails);
    // Voice 0 does not fail but has no name. Only 1 among these rows names a voice.
    QCOMPARE(name.isEmpty(), voice != 1);
    if (fails) {
        // A failing call leaves a description, and the gender and language of the same number fail
        // too.
        QVERIFY(!m_voice->lastError().Description.isEmpty());
        m_voice->VoiceGender(voice);
        QVERIFY(m_voice->failed());
        m_voice->VoiceLanguage(voice);
        QVERIFY(m_voice->failed());
    }
}

void TestSpeechVoices::invalidVoiceKeepsCurrent()
{
    QVERIFY(m_voice->SetCurrentVoice(3));
    // One past the last voice is refused, and the current voice stays 3.
    QVERIFY(!m_voice->SetCurrentVoice(m_voice->VoiceCount() + 1));
    QVERIFY(m_voice->failed());
    QCOMPARE(m_voice->CurrentVoice(), 3);
    // The successful read of CurrentVoice resets the failed flag.
    QVERIFY(!m_voice->failed());
    // The last number, equal to the count, is valid.
    QVERIFY(m_voice->SelectVoice(m_voice->VoiceCount()));
    QCOMPARE(m_voice->CurrentVoice(), m_voice->VoiceCount());
}

void TestSpeechVoices::valuesAreClamped_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<qint32>("expected");
    // The rows bound speed to 80..449, pitch to 0..99 and volume to 0..200. A value outside is
    // accepted and then clamped.
    QTest::newRow("speed below") << "speed" << 10 << 80;
    QTest::newRow("speed one above") << "speed" << 450 << 449;
    QTest::newRow("speed inside") << "speed" << 300 << 300;
    QTest::newRow("pitch one below") << "pitch" << -1 << 0;
    QTest::newRow("pitch above") << "pitch" << 1000 << 99;
    QTest::newRow("volume below") << "volume" << -5 << 0;
    QTest::newRow("volume above") << "volume" << 201 << 200;
}

void TestSpeechVoices::valuesAreClamped()
{
    QFETCH(QString, what);
    QFETCH(qint32, value);
    QFETCH(qint32, expected);
    // Calls go through the base SpeechControl interface.
    SpeechControl &c = *m_voice;
    if (what == u"speed") {
        QVERIFY(c.SetSpeed(value));
        QCOMPARE(c.Speed(), expected);
        QVERIFY(c.MinSpeed() <= expected && expected <= c.MaxSpeed());
    } else if (what == u"pitch") {
        QVERIFY(c.SetPitch(value));
        QCOMPARE(c.Pitch(), expected);
        QVERIFY(c.MinPitch() <= expected && expected <= c.MaxPitch());
    } else {
        QVERIFY(c.SetVolume(value));
        QCOMPARE(c.Volume(), expected);
        QVERIFY(c.MinVolume() <= expected && expected <= c.MaxVolume());
    }
    // Clamping is not reported as a failure.
    QVERIFY(!c.failed());
}

QTEST_GUILESS_MAIN(TestSpeechVoices)
#include "tst_speechvoices.moc"
