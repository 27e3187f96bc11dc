/*
 * Runs an EspeakSpeechControl against the real sound output and checks word signals, queueing,
 * pause, stop, rendering to a file beside the device, and that server streams disappear. init
 * gives every test a fresh control. Each test attaches a Recorder to collect the offsets of the
 * WordPosition signal, then waits until Busy() reaches 0. It compares those offsets with
 * wordStarts, which gives the UTF-16 start of each regex word in the spoken text.
 * streamsOfThisProgram asks pactl for the sink inputs whose process id is this test's, so tests
 * can wait until none is left.
 */
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"

#include "ChildProgram.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <random>

namespace
{

// Records the words raised.
struct Recorder {
    // Offsets are appended in the order the signals arrive, so tests can check both their order
    // and their values.
    std::vector<qint32> events; // UTF-16 offsets

    explicit Recorder(EspeakSpeechControl &voice)
    {
        // The third argument is halved before it is stored, so it lines up with the QString
        // indices that wordStarts returns; a signal offset of 18 is stored as 9.
        QObject::connect(&voice, &SpeechControl::WordPosition, &voice,
                         [this](qint32, qint32, qint32 offset) { events.push_back(offset / 2); });
    }
    const std::vector<qint32> &offsets() const { return events; }
};

// Returns the index of each run of word characters in UTF-16 units; with Unicode properties
// "Zürich" counts as one word and emoji match nothing, so "Hello 😀 there" gives 0 and 9 (the emoji
// takes two units, 6 and 7).
std::vector<qint32> wordStarts(const QString &text)
{
    std::vector<qint32> starts;
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression word(QStringLiteral("\\w+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = word.globalMatch(text); it.hasNext();)
        starts.push_back(qint32(it.next().capturedStart()));
    return starts;
}

// The server's streams played by this test program.
int streamsOfThisProgram()
{
    // When pactl gives no output this returns -1, which never equals the 0 the tests wait for, so
    // the wait times out instead of passing.
    const auto output = ChildProgram::Output(
        QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!output)
        return -1;
    const QString listed = QString::fromLocal8Bit(*output);
    // Each occurrence of the process id property with this program's pid adds one, so the count is
    // 0 only when the server lists none of our streams.
    return int(listed.count(
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid())));
}

// Each sentence is 44 characters for a one-digit number and holds nine regex words, the number
// being one of them, so longText(6) yields 54 word starts.
QString longText(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("This is sentence number %1 of a longer text. ").arg(i + 1);
    return text;
}

} // namespace

// Speech on the sound device: the private null sink of the test command.
class TestSpeechDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void wordsFollowPlayback();
    void speakQueuesBehindCurrentSpeech();
    void pauseHoldsAndResumeGoesOn();
    void stopEndsAtOnce();
    void fileRendersBesideTheDevice();
    void emptyOutputFileReturnsToTheDevice();
    void anyOrderOfCommands();
    void quickSpeakAndStopLeaveNoStream();

private:
    // Reassigned in init before every test, which destroys the previous control first.
    std::unique_ptr<EspeakSpeechControl> m_voice;
};

void TestSpeechDevice::initTestCase()
{
    // Every test needs an audio output; the message names the script that provides one.
    PARLORA_REQUIRE_SOUND(SoundCardPresent(),
                          "no sound output: run through scripts/test, which starts a null sink");
}

void TestSpeechDevice::init()
{
    m_voice = std::make_unique<EspeakSpeechControl>();
}

void TestSpeechDevice::wordsFollowPlayback()
{
    // Two pieces, characters outside the BMP before words, and umlauts. When each word is
    // raised against what is heard: tst_speechtiming.
    const QString text = QStringLiteral("Hello 😀 there, this is a first sentence with a few "
                                        "words in it, long enough to make a piece of its own. "
                                        "Then Zürich 😀😀 and Köln follow soon afterwards.");
    Recorder rec(*m_voice);
    QVERIFY(m_voice->Speak(text));
    // Busy() is polled until it is 0, with up to 30 s for the whole text.
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy(), 0, 30000);
    QVERIFY(!m_voice->failed());

    // Every word, in order, at its UTF-16 offset (the emoji add their own words in between).
    const auto expected = wordStarts(text);
    const auto got = rec.offsets();
    // Offsets must never go backwards, across both pieces of the text.
    QVERIFY(std::is_sorted(got.begin(), got.end()));
    // std::includes needs both ranges sorted; it lets got hold extra offsets (the emoji's words)
    // as long as every regex word start appears.
    QVERIFY(std::includes(got.begin(), got.end(), expected.begin(), expected.end()));
}

void TestSpeechDevice::speakQueuesBehindCurrentSpeech()
{
    Recorder rec(*m_voice);
    const QString first = QStringLiteral("One two three.");
    const QString second = QStringLiteral("Four five.");
    QVERIFY(m_voice->Speak(first));
    // The second Speak is issued while the first text is still going, and it must queue. Offsets
    // are relative to each text, so the exact expectation is 0, 4, 8 followed by 0, 5.
    QVERIFY(m_voice->Speak(second));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy(), 0, 30000);
    std::vector<qint32> expected = wordStarts(first);
    const auto more = wordStarts(second);
    expected.insert(expected.end(), more.begin(), more.end());
    QCOMPARE(rec.offsets(), expected);
}

void TestSpeechDevice::pauseHoldsAndResumeGoesOn()
{
    Recorder rec(*m_voice);
    const QString text = longText(6);
    QVERIFY(m_voice->Speak(text));
    // Waits for at least three words so that the pause falls in the middle of the text.
    QTRY_VERIFY_WITH_TIMEOUT(rec.events.size() >= 3, 10000);
    QVERIFY(m_voice->Pause());
    // The counts are read only after 200 ms, so words already on their way when Pause returned are
    // counted before the 600 ms stillness check.
    QTest::qWait(200);
    const size_t events = rec.events.size();
    const qint64 heard = m_voice->heardSamples();
    QTest::qWait(600);
    QCOMPARE(rec.events.size(), events);
    // heardSamples must not move either: the pause halts playback, not just the signals.
    QCOMPARE(m_voice->heardSamples(), heard);
    // A paused control still reports 1.
    QCOMPARE(m_voice->Busy(), 1);

    QVERIFY(m_voice->Resume());
    // More than two new words show that playback resumed from where it stopped.
    QTRY_VERIFY_WITH_TIMEOUT(rec.events.size() > events + 2, 10000);
    QVERIFY(m_voice->Stop());
    QCOMPARE(m_voice->Busy(), 0);
    // No word twice, none lost at the pause.
    const auto got = rec.offsets();
    const auto all = wordStarts(text);
    // got must be an exact prefix of all word starts: a repeated or skipped word around the pause
    // shifts every later entry.
    QVERIFY(std::equal(got.begin(), got.end(), all.begin()));
}

void TestSpeechDevice::stopEndsAtOnce()
{
    Recorder rec(*m_voice);
    // Forty sentences keep the control speaking long after the Stop.
    QVERIFY(m_voice->Speak(longText(40)));
    QTRY_VERIFY_WITH_TIMEOUT(rec.events.size() >= 2, 10000);
    QVERIFY(m_voice->Stop());
    // Busy drops to 0 at once, without waiting for any event.
    QCOMPARE(m_voice->Busy(), 0);
    const size_t events = rec.events.size();
    // 300 ms with no new word shows that no buffered speech keeps raising signals after Stop.
    QTest::qWait(300);
    QCOMPARE(rec.events.size(), events);
    QCOMPARE(m_voice->Busy(), 0);
    // Stop clears a pause too: the next speech plays.
    QVERIFY(m_voice->Pause());
    QVERIFY(m_voice->Stop());
    // "Again." is a single word, so exactly one more event is expected.
    QVERIFY(m_voice->Speak(QStringLiteral("Again.")));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy(), 0, 10000);
    QCOMPARE(rec.events.size(), events + 1);
}

void TestSpeechDevice::fileRendersBesideTheDevice()
{
    // The second control writes the same long text to a file at full speed while the first
    // speaks it, and the device stream stays a bounded stretch ahead of the sink.
    QTemporaryDir dir;
    // A second control on the stack, destroyed at the end of this test.
    EspeakSpeechControl voice2;
    const QString text = longText(200); // about ten minutes of speech
    // Set before Speak, so voice2 renders into the file instead of the device.
    voice2.SetOutputFile(dir.filePath(QStringLiteral("beside.wav")));
    QVERIFY(m_voice->Speak(text));
    QVERIFY(voice2.Speak(text));
    // The bound is 25 seconds of samples at the engine's rate.
    const qint64 bound = 25LL * m_voice->engine().sampleRate();
    qint64 most = 0;
    // Polls until voice2 is done, for up to 30 s, and records the largest amount buffered for the
    // device meanwhile.
    QVERIFY(QTest::qWaitFor(
        [&] {
            most = std::max(most, m_voice->bufferedSamples());
            return voice2.Busy() == 0;
        },
        30000));
    // The device is still speaking the same text that the file already holds in full.
    QCOMPARE(m_voice->Busy(), 1);
    QVERIFY2(most < bound, qPrintable(QString::number(most)));
    // More than 20,000,000 bytes written while the device stream is still busy.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("beside.wav"))).size() > 20'000'000);
    QVERIFY(m_voice->Stop());
}

void TestSpeechDevice::emptyOutputFileReturnsToTheDevice()
{
    QTemporaryDir dir;
    Recorder rec(*m_voice);
    // With an output file set, speaking raises no word signals and plays no samples.
    QVERIFY(m_voice->SetOutputFile(dir.filePath(QStringLiteral("x.wav"))));
    QVERIFY(m_voice->Speak(QStringLiteral("To the file.")));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy(), 0, 10000);
    QVERIFY(rec.events.empty());
    QCOMPARE(m_voice->heardSamples(), 0);
    // An empty name sends the control back to the device.
    QVERIFY(m_voice->SetOutputFile(QString()));
    QVERIFY(m_voice->Speak(QStringLiteral("To the device.")));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy(), 0, 10000);
    QCOMPARE(rec.offsets(), wordStarts(QStringLiteral("To the device.")));
}

void TestSpeechDevice::anyOrderOfCommands()
{
    // A fixed seed makes the same thousand commands run on every run.
    std::mt19937 random(20240613);
    EspeakSpeechControl voice2;
    QTemporaryDir dir;
    voice2.SetOutputFile(dir.filePath(QStringLiteral("stress.wav")));
    SpeechControl *controls[] = {m_voice.get(), &voice2};
    for (int i = 0; i < 1000; ++i) {
        // One draw picks the control and another the command; remainder 4 only reads Busy.
        SpeechControl &c = *controls[random() % 2];
        switch (random() % 5) {
        case 0:
            // Speak must succeed in any state, paused or stopped included.
            QVERIFY(c.Speak(longText(int(random() % 3) + 1)));
            break;
        case 1:
            // The results of Pause and Resume are not checked; only Speak's success and Stop's
            // effect on Busy are asserted.
            c.Pause();
            break;
        case 2:
            c.Resume();
            break;
        case 3:
            c.Stop();
            QCOMPARE(c.Busy(), 0);
            break;
        default:
            c.Busy();
            break;
        }
        // Events are delivered on about one step in four, so several commands can pile up before
        // their queued signals are handled.
        if (random() % 4 == 0)
            QCoreApplication::processEvents();
    }
    for (SpeechControl *c : controls) {
        c->Stop();
        QCOMPARE(c->Busy(), 0);
    }
    // Nothing stuck: both still speak to the end.
    QVERIFY(m_voice->Speak(QStringLiteral("Still here.")));
    QVERIFY(voice2.Speak(QStringLiteral("Still here.")));
    // The sum of both Busy values is 0 only when both controls have finished.
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy() + voice2.Busy(), 0, 10000);
}

void TestSpeechDevice::quickSpeakAndStopLeaveNoStream()
{
    // F5 F7 F6 as fast as keys repeat: many streams are stopped while the server is still
    // making them. Each is gone once it is made, and the control still speaks.
    for (int i = 0; i < 200; ++i) {
        QVERIFY(m_voice->Speak(QStringLiteral("Kurz.")));
        m_voice->Pause();
        // Speak, Pause and Stop follow each other with no event delivery in between, so the stream
        // is stopped before the server has made it.
        m_voice->Stop();
        QCoreApplication::processEvents();
    }
    // Up to 10 s for the server to drop every stream made by the loop.
    QTRY_COMPARE_WITH_TIMEOUT(streamsOfThisProgram(), 0, 10000);
    Recorder rec(*m_voice);
    QVERIFY(m_voice->Speak(QStringLiteral("Still here.")));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice->Busy(), 0, 30000);
    QVERIFY(!m_voice->failed());
    // "Still here." has two regex words, so exactly two signals.
    QCOMPARE(rec.offsets().size(), size_t(2));
    QVERIFY(m_voice->Stop());
    // Stop after the last speech must also leave no stream behind.
    QTRY_COMPARE_WITH_TIMEOUT(streamsOfThisProgram(), 0, 10000);
}

// Supplies main, which runs the private slots in the order they are declared.
QTEST_MAIN(TestSpeechDevice)
#include "tst_speechdevice.moc"
