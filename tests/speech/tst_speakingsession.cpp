// The speaking session without a window: the pipeline's temporary file, pause, and which
// speak a word event belongs to.
#include "FakeSpeechControl.h"
#include "settings/MemorySettings.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QTest>

class TestSpeakingSession : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;

    static SpeakRequest request(const QString &text, qsizetype documentStart = 0)
    {
        SpeakRequest r;
        r.text = text;
        r.documentStart = documentStart;
        r.voice = 1;
        r.speed = 175;
        r.volume = 100;
        r.pitch = 50;
        return r;
    }

private Q_SLOTS:
    void init()
    {
        settings.deleteAll();
        // An empty list: the text is spoken as it stands.
        env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
    }

    void speakPointsTheSecondControlAtANewTemporaryFile()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QVERIFY(!session.SpeakText(request(QStringLiteral("Hallo"))).failed());
        QVERIFY(session.TempWaveNumber() >= 0 && session.TempWaveNumber() <= 9999);
        QCOMPARE(voice2.OutputFile(), TempWaveFileName(session.TempWaveNumber()));
        QCOMPARE(voice.spokenTexts(), QStringList{"Hallo"});
        QCOMPARE(voice2.spokenTexts(), QStringList{"Hallo"});
    }

    void pauseToggles()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QVERIFY(session.Pause());
        QCOMPARE(session.IsPaused(), 1);
        QVERIFY(voice.paused() && voice2.paused());
        QVERIFY(!session.Pause());
        QCOMPARE(session.IsPaused(), 0);
        QVERIFY(!voice.paused() && !voice2.paused());
    }

    // A speak queued behind another: each word is looked up in the text of its own speak.
    void wordsOfQueuedSpeaks_data()
    {
        QTest::addColumn<int>("speak");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("start"); // -1: nothing to mark
        QTest::addColumn<int>("length");
        QTest::newRow("first speak") << 1 << 6 << 6 << 3;
        QTest::newRow("first speak, after a line break") << 1 << 11 << 10 << 4;
        QTest::newRow("second speak, after a line break") << 2 << 12 << 21 << 6;
        QTest::newRow("a speak this session did not make") << 7 << 0 << -1 << 0;
    }
    void wordsOfQueuedSpeaks()
    {
        QFETCH(int, speak);
        QFETCH(int, offset);
        QFETCH(int, start);
        QFETCH(int, length);
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        // The document "Guten Tag\nEine Zeile\nzweite Zeile": the whole of it, then from its
        // second line on.
        session.SpeakText(request(QStringLiteral("Guten Tag\r\nEine Zeile\r\nzweite Zeile")));
        session.SpeakText(request(QStringLiteral("Eine Zeile\r\nzweite Zeile"), 10));

        const auto word = session.WordInDocument(speak, offset * 2, 33);
        QCOMPARE(word.has_value(), start >= 0);
        if (word)
            QCOMPARE(*word, (DocumentSelection{start, length}));
    }

    void wordsOfAnEarlierSpeakEndWithTheNext()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        session.SpeakText(request(QStringLiteral("eins zwei")));
        session.SpeakText(request(QStringLiteral("drei")));
        QVERIFY(session.WordInDocument(2, 0, 9));
        // Once the second speak has begun, the first has nothing more to say.
        QVERIFY(!session.WordInDocument(1, 10, 9));
    }

    void refusedSpeakHasNoWords()
    {
        FakeSpeechControl voice, voice2;
        voice.failOn(QStringLiteral("Speak"));
        SpeakingSession session(voice, voice2, settings, env.folder());
        const ErrorRecord error = session.SpeakText(request(QStringLiteral("Hallo")));
        QCOMPARE(error.Description, QStringLiteral("Speak refused"));
        QVERIFY(!session.WordInDocument(1, 0, 5));
    }

    void wordPastTheDocumentIsCut()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        session.SpeakText(request(QStringLiteral("Hallo schöne Welt")));
        // The document was shortened meanwhile to 8 positions.
        QCOMPARE(*session.WordInDocument(1, 13 * 2, 8), (DocumentSelection{8, 0}));
    }
};

QTEST_GUILESS_MAIN(TestSpeakingSession)
#include "tst_speakingsession.moc"
