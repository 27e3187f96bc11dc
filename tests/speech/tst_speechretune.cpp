#include "engine/private/SpeechChannel.h"
#include "engine/SpeechEngine.h"
#include "engine/SpeechText.h"

#include <QTest>

#include <chrono>
#include <thread>

namespace
{

constexpr int kUnity = 4096;

// What a sink heard of one device stream: its samples and the words in it.
struct Heard {
    std::vector<int16_t> samples;
    std::vector<WordMark> marks;
};

// Plays the speeches of `texts` through a channel the way a sound output does, taking the
// samples a block at a time; `at` runs after every block with the samples taken so far.
Heard listen(SpeechEngine &engine, const QStringList &texts, int rate,
             const std::function<void(SpeechChannel &, qint64)> &at = {})
{
    const auto channel = engine.openChannel([] {});
    const QByteArray voice = [&engine] {
        for (const VoiceInfo &v : engine.voices()) {
            if (v.language == "en-gb" && v.gender == 2)
                return v.espeakName;
        }
        return engine.voices().front().espeakName;
    }();
    qint32 speak = 0;
    for (const QString &text : texts) {
        auto job = std::make_shared<SpeechJob>();
        job->text = SpeechText::whole(text);
        job->voice = voice;
        job->rate = rate;
        job->speak = ++speak;
        engine.enqueue(*channel, std::move(job));
    }
    Heard heard;
    std::vector<int16_t> block(1024);
    for (;;) {
        // A sink that plays in real time is far behind the synthesis.
        for (;;) {
            const auto state = engine.streamState(*channel);
            if (!state.jobsLeft || state.written - state.consumed >= 2 * 22050)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const qint64 got =
            engine.read(*channel, reinterpret_cast<char *>(block.data()), qint64(block.size()) * 2);
        if (got > 0) {
            heard.samples.insert(heard.samples.end(), block.begin(), block.begin() + got / 2);
            const qint64 taken = qint64(heard.samples.size());
            if (at)
                at(*channel, taken);
            for (const WordMark &mark : engine.takeMarks(*channel, taken))
                heard.marks.push_back(mark);
            continue;
        }
        if (!engine.streamState(*channel).jobsLeft)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const WordMark &mark : engine.takeMarks(*channel, qint64(heard.samples.size()) + 1))
        heard.marks.push_back(mark);
    engine.closeChannel(channel);
    return heard;
}

std::vector<std::pair<qint32, qint32>> words(const Heard &heard)
{
    std::vector<std::pair<qint32, qint32>> list;
    for (const WordMark &mark : heard.marks)
        list.emplace_back(mark.speak, mark.offset);
    return list;
}

qint64 sampleOf(const Heard &heard, qint32 speak, qint32 offset)
{
    for (const WordMark &mark : heard.marks) {
        if (mark.speak == speak && mark.offset == offset)
            return mark.sample;
    }
    return -1;
}

const QString kFirst = QStringLiteral("The first sentence is read at the speed it had. ");

} // namespace

// Speed, pitch and volume changed while a device stream plays.
class TestSpeechRetune : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void speedChangesFromTheNextSentence_data();
    void speedChangesFromTheNextSentence();
    void volumeChangesAtOnce();
    void sameValuesKeepTheSound();

private:
    std::shared_ptr<SpeechEngine> m_engine;
};

void TestSpeechRetune::initTestCase()
{
    m_engine = SpeechEngine::shared();
    QVERIFY(m_engine->ready());
}

void TestSpeechRetune::speedChangesFromTheNextSentence_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rate");
    // A short speech is all synthesized before the change; a long one is synthesized as it
    // plays; a queued second speech has to go again too.
    const QString rest = QStringLiteral("Then the second one follows faster, and the third one "
                                        "after it, all of them without a gap in between. ");
    QTest::newRow("short, all synthesized") << QStringList{kFirst + rest} << 350;
    QTest::newRow("long, slower") << QStringList{kFirst + rest.repeated(40)} << 100;
    QTest::newRow("two speeches") << QStringList{kFirst + rest, rest} << 300;
}

void TestSpeechRetune::speedChangesFromTheNextSentence()
{
    QFETCH(QStringList, texts);
    QFETCH(int, rate);
    SpeechEngine &engine = *m_engine;
    const Heard plain = listen(engine, texts, 175);
    QVERIFY(plain.marks.size() > 10);
    // The first word of the second sentence, in the speech as it was.
    const qint32 second = qint32(kFirst.size());
    const qint64 secondAt = sampleOf(plain, 1, second);
    QVERIFY(secondAt > 0);

    // Changed while the first sentence is heard, half a second into it.
    bool changed = false;
    const Heard retuned = listen(engine, texts, 175, [&](SpeechChannel &channel, qint64 taken) {
        if (!changed && taken >= 11025) {
            changed = true;
            engine.retune(channel, rate, 50, kUnity);
            // A change that comes while the piece being heard is still synthesized takes
            // effect once it is whole. A sink in real time hears a few milliseconds meanwhile;
            // this one would race through it, so it holds until the synthesis rests.
            qint64 written = -1;
            for (int i = 0; i < 100 && engine.streamState(channel).written != written; ++i) {
                written = engine.streamState(channel).written;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    QVERIFY(changed);

    // Every word once, in order: nothing skipped, nothing said twice.
    QCOMPARE(words(retuned), words(plain));
    // The first sentence as it was (the voice's breath differs a little from run to run).
    const qint64 cut = sampleOf(retuned, 1, second);
    for (const WordMark &mark : plain.marks) {
        if (mark.sample < secondAt)
            QVERIFY(std::abs(sampleOf(retuned, mark.speak, mark.offset) - mark.sample) < 100);
    }

    // The rest as the rest spoken alone at the new speed: no gap, no repeat.
    QStringList rest = texts;
    rest[0] = rest[0].mid(second);
    const Heard alone = listen(engine, rest, rate);
    const qint64 lead = alone.marks.front().sample;
    QVERIFY2(std::abs((cut - secondAt) - lead) < 220,
             qPrintable(QStringLiteral("%1 samples from the cut to the word, %2 alone")
                            .arg(cut - secondAt)
                            .arg(lead)));
    const qint64 expected = secondAt + qint64(alone.samples.size());
    QVERIFY2(
        std::abs(qint64(retuned.samples.size()) - expected) <= 2205,
        qPrintable(
            QStringLiteral("%1 samples, %2 expected").arg(retuned.samples.size()).arg(expected)));
    // The speed did change: the rest is shorter or longer as the rate says.
    const double restPlain = double(plain.samples.size() - secondAt);
    const double restRetuned = double(retuned.samples.size() - secondAt);
    QCOMPARE(rate > 175, restRetuned < restPlain * 0.85);
    QCOMPARE(rate<175, restRetuned> restPlain * 1.15);
}

void TestSpeechRetune::volumeChangesAtOnce()
{
    // Silent from the next sample taken, and loud again from the one after the next change:
    // nothing is synthesized again.
    SpeechEngine &engine = *m_engine;
    const QStringList texts{kFirst.repeated(3)};
    const Heard plain = listen(engine, texts, 175);
    qint64 silentFrom = -1, loudFrom = -1;
    const Heard changed = listen(engine, texts, 175, [&](SpeechChannel &channel, qint64 taken) {
        if (silentFrom < 0 && taken >= 20000) {
            silentFrom = taken;
            engine.retune(channel, 175, 50, 0);
        } else if (loudFrom < 0 && taken >= 60000) {
            loudFrom = taken;
            engine.retune(channel, 175, 50, kUnity);
        }
    });
    QVERIFY(silentFrom > 0 && loudFrom > 0);
    const auto loudness = [&changed](qint64 from, qint64 to) {
        qint64 sum = 0;
        for (qint64 i = from; i < to; ++i)
            sum += std::abs(changed.samples[size_t(i)]);
        return sum;
    };
    QVERIFY(loudness(0, silentFrom) > 0);
    QCOMPARE(loudness(silentFrom, loudFrom), 0);
    QVERIFY(loudness(loudFrom, loudFrom + 22050) > 0);
    QCOMPARE(words(changed), words(plain));
    QVERIFY(std::abs(qint64(changed.samples.size()) - qint64(plain.samples.size())) < 100);
}

void TestSpeechRetune::sameValuesKeepTheSound()
{
    // A slider set to the value it has (a voice chosen anew) leaves the speech alone.
    SpeechEngine &engine = *m_engine;
    const QStringList texts{kFirst.repeated(4)};
    const Heard plain = listen(engine, texts, 200);
    int retunes = 0;
    const Heard same = listen(engine, texts, 200, [&](SpeechChannel &channel, qint64) {
        if (++retunes % 5 == 0)
            engine.retune(channel, 200, 50, kUnity);
    });
    QVERIFY(retunes > 50);
    QCOMPARE(words(same), words(plain));
    for (const WordMark &mark : plain.marks)
        QVERIFY(std::abs(sampleOf(same, mark.speak, mark.offset) - mark.sample) < 100);
}

QTEST_GUILESS_MAIN(TestSpeechRetune)
#include "tst_speechretune.moc"
