// The device stream between the engine's worker and the sink, fed with made-up pieces: no
// engine, no sound server.
#include "engine/private/SoundStream.h"
#include "engine/SpeechText.h"

#include <QTest>

#include <numeric>

namespace
{

constexpr int kUnity = 4096;

// Samples numbered from `first`, so that where each one came from can be told.
std::vector<int16_t> numbered(int first, int count)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    std::iota(samples.begin(), samples.end(), int16_t(first));
    return samples;
}

std::vector<int16_t> readAll(SoundStream &stream, qint64 block)
{
    std::vector<int16_t> all;
    std::vector<int16_t> buffer(static_cast<size_t>(block));
    while (const qint64 got = stream.read(buffer.data(), block))
        all.insert(all.end(), buffer.begin(), buffer.begin() + got);
    return all;
}

std::shared_ptr<SpeechJob> jobOf(const QString &text, qint32 speak = 1)
{
    auto job = std::make_shared<SpeechJob>();
    job->text = SpeechText::whole(text);
    job->speak = speak;
    return job;
}

// A piece of `job` from `start` to `end` of its text, synthesized as `lead` samples of silence
// and 100 samples a word, with a mark at the first sample of each word. `whole` false leaves
// it being synthesized.
void speakPiece(SoundStream &stream, const std::shared_ptr<SpeechJob> &job, qsizetype start,
                qsizetype end, bool whole = true, int lead = 0)
{
    SpeechText::Part part;
    QVERIFY(job->text->part(0, part));
    stream.beginPiece(job, 0, start, end);
    const std::vector<int16_t> silence(static_cast<size_t>(lead), 0);
    if (lead > 0)
        stream.append(silence.data(), lead, kUnity, 1 << 30);
    bool inWord = false;
    for (qsizetype i = start; i < end; ++i) {
        const bool letter = part.text[i].isLetterOrNumber();
        if (letter && !inWord) {
            stream.addMark({stream.written(), qint32(i), job->speak});
            const std::vector<int16_t> word = numbered(int(stream.written() % 30000), 100);
            stream.append(word.data(), int(word.size()), kUnity, 1 << 30);
        }
        inWord = letter;
    }
    if (whole)
        stream.endPiece(job);
}

void take(SoundStream &stream, qint64 count)
{
    std::vector<int16_t> buffer(static_cast<size_t>(count));
    QCOMPARE(stream.read(buffer.data(), count), count);
}

qint64 offsetIn(const QString &text, const char *word)
{
    return text.indexOf(QLatin1String(word));
}

const QString kThree = QStringLiteral("One two three. Four five six. Seven eight.");

} // namespace

class TestSoundStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsInAnyBlocks_data();
    void readsInAnyBlocks();
    void wakesAStarvedSinkOnceABatchIsAhead();
    void gainFromTheNextSampleTaken();
    void marksAreTakenByPosition();
    void cutFindsTheNextSentence_data();
    void cutFindsTheNextSentence();
    void cutDropsTheSoundBeyond();
    void cutWaitsForAPieceBeingSynthesized();
    void cutGivesBackTheJobsItDropped();
};

void TestSoundStream::readsInAnyBlocks_data()
{
    QTest::addColumn<qint64>("block");
    QTest::newRow("one sample") << qint64(1);
    QTest::newRow("across chunks") << qint64(77);
    QTest::newRow("larger than all") << qint64(10000);
}

void TestSoundStream::readsInAnyBlocks()
{
    QFETCH(qint64, block);
    SoundStream stream;
    std::vector<int16_t> expected;
    for (const int size : {300, 1, 512, 64}) {
        const auto chunk = numbered(int(expected.size()), size);
        stream.append(chunk.data(), size, kUnity, 1 << 20);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    QCOMPARE(stream.written(), qint64(expected.size()));
    QCOMPARE(readAll(stream, block), expected);
    QCOMPARE(stream.consumed(), stream.written());
}

void TestSoundStream::wakesAStarvedSinkOnceABatchIsAhead()
{
    SoundStream stream;
    stream.setWakeBatch(1000);
    const auto chunk = numbered(0, 400);
    // A sink that found nothing waits until a batch is ahead, then is woken once.
    QCOMPARE(stream.append(chunk.data(), 400, kUnity, 1 << 20), false);
    QCOMPARE(stream.append(chunk.data(), 400, kUnity, 1 << 20), false);
    QCOMPARE(stream.append(chunk.data(), 400, kUnity, 1 << 20), true);
    QCOMPARE(stream.append(chunk.data(), 400, kUnity, 1 << 20), false);
    // Starved again: half the ahead limit is enough when it is below the batch.
    readAll(stream, 256);
    QCOMPARE(stream.append(chunk.data(), 400, kUnity, 600), true);
}

void TestSoundStream::gainFromTheNextSampleTaken()
{
    SoundStream stream;
    const std::vector<int16_t> loud(100, 20000);
    stream.append(loud.data(), 100, kUnity / 2, 1 << 20);
    stream.append(loud.data(), 100, kUnity / 2, 1 << 20);
    std::vector<int16_t> heard(150);
    QCOMPARE(stream.read(heard.data(), 50), qint64(50));
    QCOMPARE(heard[0], int16_t(10000));
    // Twice as loud, and clamped: the rest of the chunk being read too.
    stream.setGain(kUnity * 2);
    QCOMPARE(stream.read(heard.data(), 150), qint64(150));
    QCOMPARE(heard[0], int16_t(32767));
    QCOMPARE(heard[149], int16_t(32767));
}

void TestSoundStream::marksAreTakenByPosition()
{
    SoundStream stream;
    stream.addMark({0, 0, 1});
    stream.addMark({500, 4, 1});
    stream.addMark({400, 8, 1}); // before the last one: dropped
    stream.addMark({900, 12, 2});
    QCOMPARE(stream.nextMark()->offset, 0);
    // Up to the sample heard, not including it.
    auto due = stream.takeMarks(500);
    QCOMPARE(due.size(), size_t(1));
    due = stream.takeMarks(501);
    QCOMPARE(due.size(), size_t(1));
    QCOMPARE(due[0].offset, 4);
    QCOMPARE(stream.nextMark()->speak, 2);
    QCOMPARE(stream.takeMarks(1 << 20).size(), size_t(1));
    QVERIFY(!stream.nextMark());
}

void TestSoundStream::cutFindsTheNextSentence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lead");
    QTest::addColumn<qint64>("taken");
    QTest::addColumn<qint64>("sample");
    QTest::addColumn<qint64>("position");
    // Words of 100 samples: One 0, two 100, three 200, Four 300 ... Seven 600, eight 700.
    QTest::newRow("inside the first sentence")
        << kThree << 0 << qint64(150) << qint64(300) << offsetIn(kThree, "Four");
    QTest::newRow("at the first word of a sentence, not begun")
        << kThree << 0 << qint64(300) << qint64(300) << offsetIn(kThree, "Four");
    QTest::newRow("inside the second sentence")
        << kThree << 0 << qint64(301) << qint64(600) << offsetIn(kThree, "Seven");
    // No sentence starts after the sample taken: the piece's end.
    QTest::newRow("inside the last sentence")
        << kThree << 0 << qint64(650) << qint64(800) << qint64(kThree.size());
    // The piece's own first word, behind a quote, is begun once its lead-in is: the next
    // sentence is where speech goes on.
    const QString quoted = QStringLiteral("\"Quoted words.\" Then more.");
    QTest::newRow("in the lead-in of a piece")
        << quoted << 50 << qint64(20) << qint64(250) << offsetIn(quoted, "Then");
}

void TestSoundStream::cutFindsTheNextSentence()
{
    QFETCH(QString, text);
    QFETCH(int, lead);
    QFETCH(qint64, taken);
    QFETCH(qint64, sample);
    QFETCH(qint64, position);
    SoundStream stream;
    const auto job = jobOf(text);
    speakPiece(stream, job, 0, text.size(), true, lead);
    take(stream, taken);
    const auto cut = stream.findCut();
    QVERIFY(cut);
    QCOMPARE(cut->sample, sample);
    QCOMPARE(qint64(cut->position), position);
    QCOMPARE(cut->job, job);
}

void TestSoundStream::cutDropsTheSoundBeyond()
{
    // Two pieces; the cut comes before the second, which the sink has not begun.
    SoundStream stream;
    const QString text = QStringLiteral("One two three. Four five.");
    const auto job = jobOf(text);
    const qsizetype second = offsetIn(text, "Four");
    speakPiece(stream, job, 0, second);
    speakPiece(stream, job, second, text.size());
    take(stream, 300);
    QCOMPARE(stream.pieces().size(), size_t(1)); // the first is all taken
    const auto cut = stream.retune();
    QVERIFY(cut);
    QCOMPARE(cut->sample, qint64(300));
    QCOMPARE(qint64(cut->position), second);
    QCOMPARE(cut->dropped, std::vector<std::shared_ptr<SpeechJob>>{job});
    QCOMPARE(stream.written(), qint64(300));
    QVERIFY(stream.pieces().empty());
    // The words before the cut stay, those after it go.
    QCOMPARE(stream.takeMarks(1 << 20).size(), size_t(3));
    std::vector<int16_t> rest(10);
    QCOMPARE(stream.read(rest.data(), 10), qint64(0));

    // Inside a piece: the samples up to the cut stay, with the words in them.
    SoundStream inside;
    speakPiece(inside, job, 0, text.size());
    take(inside, 150);
    const auto there = inside.retune();
    QVERIFY(there);
    QCOMPARE(there->sample, qint64(300));
    QCOMPARE(inside.written(), qint64(300));
    QCOMPARE(qint64(inside.pieces().back().end), second);
    QCOMPARE(inside.pieces().back().endSample, qint64(300));
    const auto marks = inside.takeMarks(1 << 20);
    QCOMPARE(marks.size(), size_t(3));
    QCOMPARE(qint64(marks.back().offset), offsetIn(text, "three"));
    QCOMPARE(readAll(inside, 64), numbered(150, 150));
}

void TestSoundStream::cutWaitsForAPieceBeingSynthesized()
{
    const QString text = QStringLiteral("One two three. Four five.");
    const auto job = jobOf(text);
    {
        // A sentence starts in what has come of it so far: cut there at once.
        SoundStream stream;
        speakPiece(stream, job, 0, text.size(), false);
        take(stream, 50);
        const auto cut = stream.retune();
        QVERIFY(cut);
        QCOMPARE(cut->sample, qint64(300));
        QCOMPARE(stream.pieces().back().endSample, qint64(300));
    }
    // None yet: the cut waits for the piece's end, and then falls there.
    SoundStream stream;
    const qsizetype second = offsetIn(text, "Four");
    speakPiece(stream, job, 0, second, false);
    take(stream, 50);
    QVERIFY(!stream.retune());
    QCOMPARE(stream.written(), qint64(300));
    stream.endPiece(job);
    const auto cut = stream.cutPending();
    QVERIFY(cut);
    QCOMPARE(cut->sample, qint64(300));
    QCOMPARE(qint64(cut->position), second);
    // Once only.
    QVERIFY(!stream.cutPending());
}

void TestSoundStream::cutGivesBackTheJobsItDropped()
{
    // The second and third speeches were synthesized beyond the cut: they go again, in their
    // order, after the one cut.
    SoundStream stream;
    const auto first = jobOf(kThree, 1);
    const auto second = jobOf(QStringLiteral("Nine ten."), 2);
    const auto third = jobOf(QStringLiteral("Eleven."), 3);
    speakPiece(stream, first, 0, kThree.size());
    speakPiece(stream, second, 0, second->text->size());
    speakPiece(stream, third, 0, third->text->size());
    take(stream, 120);
    const auto cut = stream.retune();
    QVERIFY(cut);
    QCOMPARE(cut->job, first);
    QCOMPARE(cut->sample, qint64(300));
    QCOMPARE(cut->dropped, (std::vector<std::shared_ptr<SpeechJob>>{first, second, third}));
    QCOMPARE(stream.pieces().size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestSoundStream)
#include "tst_soundstream.moc"
