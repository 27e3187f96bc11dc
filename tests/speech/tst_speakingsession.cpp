// The speaking session without a window: the pipeline's temporary file, pause, and which
// speak a word event belongs to.
#include "document/DocumentFile.h"
#include "engine/SpeechText.h"
#include "FakeSpeechControl.h"
#include "settings/MemorySettings.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace
{

// Numbered sentences on lines of their own, with an empty line now and then.
QString longDocument(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i) {
        text += QStringLiteral("Sentence number %1 is on its own line.\n").arg(i);
        if (i % 7 == 6)
            text += u'\n';
    }
    return text;
}

} // namespace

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
    // A Speak of the whole of `document`, taken from it a part at a time.
    static SpeakRequest wholeDocument(const QTextDocument &document)
    {
        SpeakRequest r = request(QString());
        r.document = &document;
        r.documentEnd = document.characterCount() - 1;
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
        QCOMPARE(voice2.OutputFile(), session.TempWavePath());
        QCOMPARE(voice.spokenTexts(), QStringList{"Hallo"});
        QCOMPARE(voice2.spokenTexts(), QStringList{"Hallo"});
    }

    void stopEndsThePause()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QVERIFY(session.Pause());
        session.StopSpeech();
        QCOMPARE(session.IsPaused(), 0);
        QVERIFY(!voice.paused() && !voice2.paused());
        // The next Pause pauses.
        QVERIFY(session.Pause());
        QVERIFY(voice.paused() && voice2.paused());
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

    // The second control's rendering starts afresh at a speak; a pause holds it as it holds
    // the speech, until the pause ends.
    void speakWhilePausedStaysPaused()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        session.Pause();
        session.SpeakText(request(QStringLiteral("Hallo")));
        QVERIFY(voice.paused() && voice2.paused());
        QCOMPARE(voice2.spokenTexts(), QStringList{"Hallo"});
        session.Pause();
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

    // A long document is handed over in parts: the controls have the first at once, the rest
    // comes from the event loop, and the whole is the document's text with CR LF.
    void longDocumentIsTakenInParts()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QTextDocument document;
        document.setPlainText(longDocument(40000)); // about 1.5 MB
        SpeakRequest r = wholeDocument(document);
        session.SpeakText(r);
        QVERIFY(session.TakingText());
        const auto text = voice.texts().last();
        QCOMPARE(voice2.texts().last(), text);
        QVERIFY(text->size() > 0 && !text->complete());
        QTRY_VERIFY(!session.TakingText());
        QVERIFY(text->complete());
        QVERIFY(text->partCount() > 2);
        QCOMPARE(text->joined(), DocumentFile::text(document));

        // A word in a later part is found where it stands in the document.
        const int position = document.toPlainText().indexOf(QStringLiteral("number 35000"));
        const QString spoken = text->joined();
        const int offset = spoken.indexOf(QStringLiteral("number 35000"));
        const auto word = session.WordInDocument(1, offset * 2, document.characterCount() - 1);
        QVERIFY(word);
        QCOMPARE(*word, (DocumentSelection{position, 6}));
    }

    void editWhileTakingTakesTheRestAsItStandsNow()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QTextDocument document;
        document.setPlainText(longDocument(40000));
        SpeakRequest r = wholeDocument(document);
        session.SpeakText(r);
        const auto text = voice.texts().last();
        const qsizetype taken = text->size();
        // An edit in the part already taken and one in the rest, told as the window tells
        // them.
        const auto insert = [&](int position, const QString &inserted) {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            cursor.insertText(inserted);
            session.DocumentEdited(position, 0, inserted.size());
        };
        insert(10, QStringLiteral("EARLY "));
        insert(document.characterCount() - 20, QStringLiteral("LATE "));
        QTRY_VERIFY(!session.TakingText());
        const QString spoken = text->joined();
        QVERIFY(!spoken.contains(QStringLiteral("EARLY")));
        QVERIFY(spoken.contains(QStringLiteral("LATE")));
        // Nothing twice, nothing left out.
        QString now = DocumentFile::text(document);
        now.remove(QStringLiteral("EARLY "));
        QCOMPARE(spoken, now);
        QVERIFY(taken < spoken.size());
    }

    void stopOrNewTextEndsTheTaking()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QTextDocument document;
        document.setPlainText(longDocument(40000));
        SpeakRequest r = wholeDocument(document);
        session.SpeakText(r);
        auto text = voice.texts().last();
        session.StopSpeech();
        QVERIFY(!session.TakingText());
        QVERIFY(text->complete());
        QVERIFY(text->size() < document.characterCount());

        session.SpeakText(r);
        text = voice.texts().last();
        session.DocumentReplaced();
        QVERIFY(!session.TakingText());
        QVERIFY(text->complete());

        // A Speak while the last text is still being taken: that one is completed first.
        session.SpeakText(r);
        text = voice.texts().last();
        session.SpeakText(request(QStringLiteral("Noch etwas.")));
        QVERIFY(text->complete());
        QCOMPARE(text->joined(), DocumentFile::text(document));
    }

    // One report per Speak, whichever control failed, also when the controls count their
    // speaks differently.
    void backgroundFailureOncePerSpeak()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        voice2.failOn(QStringLiteral("Speak"));
        session.SpeakText(request(QStringLiteral("eins")));
        voice2.clearFailures();
        session.SpeakText(request(QStringLiteral("zwei")));
        ErrorRecord error;
        error.set(ErrorNumber::FileAccess, QStringLiteral("full"));
        // voice2's first speak is the second Speak, voice's second.
        const auto first = session.BackgroundFailure(voice2, 1, error);
        QVERIFY(first);
        QCOMPARE(first->Description, QStringLiteral("full"));
        QVERIFY(!session.BackgroundFailure(voice, 2, error));
        QVERIFY(session.BackgroundFailure(voice, 1, error));
        QVERIFY(!session.BackgroundFailure(voice, 1, error));
        // A speak the session did not make is reported all the same.
        QVERIFY(session.BackgroundFailure(voice, 9, error));
    }

    void typingBeforeAWordMovesIt()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        session.SpeakText(request(QStringLiteral("eins zwei")));
        for (int i = 0; i < 3; ++i)
            session.DocumentEdited(i, 0, 1);
        QCOMPARE(*session.WordInDocument(1, 5 * 2, 12), (DocumentSelection{8, 4}));
        session.DocumentEdited(9, 1, 0);
        QVERIFY(!session.WordInDocument(1, 5 * 2, 11));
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

    // The sliders reach the voice being heard, and only while it speaks; the rendering into
    // the temporary file keeps what it was handed.
    void slidersReachTheSpeechBeingHeard()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        session.ChangeValues(300, 50, 20);
        QVERIFY(voice.callsNamed(QStringLiteral("ChangeSpeaking")).isEmpty());
        session.SpeakText(request(QStringLiteral("Eins zwei drei.")));
        voice.setBusy(1);
        session.ChangeValues(300, 50, 20);
        QCOMPARE(voice.callsNamed(QStringLiteral("ChangeSpeaking")),
                 QStringList{QStringLiteral("ChangeSpeaking(300,50,20)")});
        QVERIFY(voice2.callsNamed(QStringLiteral("ChangeSpeaking")).isEmpty());
    }

    void sentenceSkip_data()
    {
        // The word heard last (-1: none yet), how long ago its sentence's first word was
        // heard, the direction, and what the voice goes on with (empty: nothing happens).
        QTest::addColumn<int>("heard");
        QTest::addColumn<int>("sinceSentenceMs");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("spoken");
        const QString second = QStringLiteral("Zwei zwei. Drei drei.");
        QTest::newRow("next") << 9 << 2000 << true << QStringLiteral("Drei drei.");
        QTest::newRow("next before any word") << -1 << 0 << true << second;
        QTest::newRow("none after the last") << 20 << 2000 << true << QString();
        QTest::newRow("back to this one's start") << 15 << 2000 << false << second;
        QTest::newRow("back within a second")
            << 15 << 400 << false << QStringLiteral("Eins eins. ") + second;
        QTest::newRow("back from the first")
            << 5 << 400 << false << QStringLiteral("Eins eins. ") + second;
    }
    void sentenceSkip()
    {
        QFETCH(int, heard);
        QFETCH(int, sinceSentenceMs);
        QFETCH(bool, forward);
        QFETCH(QString, spoken);
        qint64 now = 100000;
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder(), [&now] { return now; });
        QTextDocument document;
        document.setPlainText(QStringLiteral("Eins eins. Zwei zwei. Drei drei."));
        SpeakRequest r = wholeDocument(document);
        session.SpeakText(r);
        voice.setBusy(1);
        const qsizetype length = document.characterCount() - 1;
        if (heard >= 0) {
            // The sentence's first word, then the word heard last.
            const QString text = document.toPlainText();
            const qsizetype first = text.lastIndexOf(u'.', heard) + 2;
            session.WordInDocument(1, qint32(first > 1 ? first : 0) * 2, length);
            now += sinceSentenceMs;
            session.WordInDocument(1, heard * 2, length);
        }
        voice.takeCalls();
        voice2.takeCalls();

        const bool skipped = forward ? session.NextSentence() : session.PreviousSentence();
        QCOMPARE(skipped, !spoken.isEmpty());
        if (spoken.isEmpty()) {
            QVERIFY(voice.callsNamed(QStringLiteral("Speak")).isEmpty());
            return;
        }
        QCOMPARE(voice.callsNamed(QStringLiteral("Stop")).size(), 1);
        QCOMPARE(voice.spokenTexts().last(), spoken);
        // The temporary file keeps the whole Speak.
        QCOMPARE(voice2.calls(), QStringList());
        // Words of the new speak are marked where they stand.
        const qsizetype start = length - spoken.size();
        QCOMPARE(*session.WordInDocument(2, 0, length), (DocumentSelection{start, 4}));
    }

    void skipKeepsAPauseAndStaysInTheSelection()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QTextDocument document;
        document.setPlainText(QStringLiteral("Eins eins. Zwei zwei. Drei drei. Vier vier."));
        SpeakRequest r = request(QString());
        r.document = &document;
        r.documentStart = 3; // only the selection "s eins. Zwei zwei. Drei"
        r.documentEnd = 26;
        session.SpeakText(r);
        voice.setBusy(1);
        session.Pause();
        QVERIFY(session.NextSentence());
        QCOMPARE(voice.spokenTexts().last(), QStringLiteral("Zwei zwei. Drei"));
        QVERIFY(voice.paused());
        QCOMPARE(session.IsPaused(), 1);
        // Nothing heard yet: from where it went on again.
        QVERIFY(session.PreviousSentence());
        QCOMPARE(voice.spokenTexts().last(), QStringLiteral("Zwei zwei. Drei"));
        // Back from the first word heard goes no further back than the selection.
        session.WordInDocument(3, 0, document.characterCount() - 1);
        QVERIFY(session.PreviousSentence());
        QCOMPARE(voice.spokenTexts().last(), QStringLiteral("s eins. Zwei zwei. Drei"));
        QVERIFY(session.NextSentence());
        QCOMPARE(voice.spokenTexts().last(), QStringLiteral("Zwei zwei. Drei"));
        QVERIFY(session.NextSentence());
        QCOMPARE(voice.spokenTexts().last(), QStringLiteral("Drei"));
        QVERIFY(!session.NextSentence());
        session.StopSpeech();
        QVERIFY(!session.PreviousSentence());
    }

    // Two Speaks queued: a skip goes on within the one being heard, and the one behind it
    // follows again from its start.
    void skipStaysInTheSpeakBeingHeard()
    {
        FakeSpeechControl voice, voice2;
        SpeakingSession session(voice, voice2, settings, env.folder());
        QTextDocument document;
        document.setPlainText(QStringLiteral("Eins eins. Zwei zwei. Drei drei. Vier vier."));
        const qsizetype length = document.characterCount() - 1;
        const QString second = QStringLiteral("Zwei zwei. Drei drei. Vier vier.");
        session.SpeakText(wholeDocument(document));
        SpeakRequest r = wholeDocument(document);
        r.documentStart = 11;
        session.SpeakText(r);
        voice.setBusy(1);
        // The first is heard, in its third sentence.
        QCOMPARE(*session.WordInDocument(1, 22 * 2, length), (DocumentSelection{22, 4}));
        voice.takeCalls();
        QVERIFY(session.NextSentence());
        QCOMPARE(voice.callsNamed(QStringLiteral("Stop")).size(), 1);
        QCOMPARE(voice.spokenTexts().mid(2), (QStringList{QStringLiteral("Vier vier."), second}));
        // Its words are marked where they stand, then those of the Speak behind it.
        QCOMPARE(*session.WordInDocument(3, 0, length), (DocumentSelection{33, 4}));
        QCOMPARE(*session.WordInDocument(4, 0, length), (DocumentSelection{11, 4}));
        // Now the second is heard: back goes no further than its start.
        QVERIFY(session.PreviousSentence());
        QCOMPARE(voice.spokenTexts().last(), second);
        QCOMPARE(voice.spokenTexts().size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSpeakingSession)
#include "tst_speakingsession.moc"
