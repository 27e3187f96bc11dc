// A long text spoken in runs by several processes of parlora-render: the same samples and word
// positions for every number of processes, each run as the engine speaks it, values and
// pronunciation list included; runs ahead wait within a bound; a process that cannot start,
// fails or is killed ends the render, and no process is left behind.
#include "engine/SpeechEngine.h"
#include "engine/SpeechText.h"
#include "engine/SpeechVoice.h"
#include "engine/TextPieces.h"
#include "export/SpeechRenderer.h"
#include "GeneratedProse.h"
#include "parallel/ParallelRenderer.h"
#include "parallel/SpeechRuns.h"
#include "ProcessTree.h"
#include "text/Pronunciation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace
{

const QString kProgram = QStringLiteral(PARLORA_RUNTIME_DIR "/parlora-render");

struct Word {
    qint64 sample;
    qsizetype offset;
    friend bool operator==(const Word &, const Word &) = default;
};

struct Rendered {
    ErrorRecord failure;
    ErrorRecord warning;
    std::vector<int16_t> samples;
    std::vector<Word> words;
    qint64 count = 0; // samples, kept or not
    int processes = 0;
    qint64 mostHeld = 0;
};

QString prose(int sentences)
{
    return GeneratedProse(sentences, 17u, 9);
}

// The first index where two sound differ, -1 where they are the same.
qsizetype firstDifference(const std::vector<int16_t> &a, const std::vector<int16_t> &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return qsizetype(i);
    }
    return a.size() == b.size() ? -1 : qsizetype(n);
}

} // namespace

class TestParallelRender : public QObject
{
    Q_OBJECT
    std::shared_ptr<SpeechEngine> engine = SpeechEngine::shared();

    // Renders `text` on `jobs` processes of `program`; `onSound` sees each block first.
    Rendered render(SpeechVoice &voice, const std::shared_ptr<SpeechText> &text, int jobs,
                    const QString &program = kProgram,
                    const std::function<bool(qint64 samples)> &onSound = {},
                    const ParallelRenderer::Cancelled &cancelled = {}, bool keep = true)
    {
        Rendered r;
        ParallelRenderer renderer(program, jobs);
        r.failure = renderer.render(
            voice, text,
            [&r, &onSound, keep](const int16_t *samples, qint64 count) {
                r.count += count;
                if (keep)
                    r.samples.insert(r.samples.end(), samples, samples + count);
                return !onSound || onSound(r.count);
            },
            [&r](qint64 sample, qsizetype offset) {
                r.words.push_back({sample, offset});
            },
            cancelled, &r.warning);
        r.processes = renderer.processesUsed();
        r.mostHeld = renderer.mostHeld();
        return r;
    }

    // The voice called `name` with these values and list.
    static bool configure(SpeechVoice &voice, const QString &name, int rate, int pitch, int volume,
                          const QByteArray &list)
    {
        for (qint32 v = 1; v <= voice.VoiceCount(); ++v) {
            if (voice.VoiceName(v) == name && !voice.SetCurrentVoice(v))
                return false;
        }
        voice.Change(rate, volume, pitch);
        ErrorRecord error;
        if (!list.isEmpty())
            voice.SetPronunciationList(
                PronunciationList::read(list, QStringLiteral("list"), error));
        return voice.VoiceName(voice.CurrentVoice()) == name && !error.failed();
    }

private Q_SLOTS:
    void initTestCase();
    void aRunSpeaksAsTheEngine();
    void sameSoundForEveryNumberOfJobs_data();
    void sameSoundForEveryNumberOfJobs();
    void textTakenInParts();
    void runsAheadWait();
    void failuresEndTheRender_data();
    void failuresEndTheRender();
};

void TestParallelRender::initTestCase()
{
    QVERIFY(engine->ready());
    QVERIFY(QFile::exists(kProgram));
}

void TestParallelRender::aRunSpeaksAsTheEngine()
{
    // The first run as the engine speaks its text in this process, with values and a list.
    // The library carries state from one text to the next, so this must be the first speech
    // of this process: the run processes start from the library's first state.
    SpeechVoice voice(engine);
    QVERIFY(
        configure(voice, QStringLiteral("English (Great Britain) female"), 260, 20, 150,
                  QByteArray("\"garden\",\"big green garden\"\r\n\"seven\",\"six plus one\"\r\n")));
    const auto text = SpeechText::whole(prose(260));
    const std::vector<SpeechRun> runs = CutIntoRuns(*text);
    QVERIFY(runs.size() >= 2);
    const Rendered one = render(voice, text, 2);
    QVERIFY2(!one.failure.failed(), qPrintable(one.failure.Description));

    QString firstText;
    for (const SpeechText::Part &part : runs.front().parts)
        firstText += part.text;
    SpeechRenderer here(engine);
    std::vector<int16_t> samples;
    std::vector<qsizetype> offsets;
    const ErrorRecord failure = here.render(
        voice, firstText,
        [&samples](const int16_t *s, qint64 n) {
            samples.insert(samples.end(), s, s + n);
            return true;
        },
        [&offsets](qsizetype offset) { offsets.push_back(offset); }, {});
    QVERIFY(!failure.failed());
    QCOMPARE(here.processesUsed(), 0);
    QVERIFY(one.samples.size() > samples.size());
    QCOMPARE(firstDifference(std::vector<int16_t>(one.samples.begin(),
                                                  one.samples.begin() + qsizetype(samples.size())),
                             samples),
             -1);
    std::vector<qsizetype> firstRunOffsets;
    for (const Word &word : one.words) {
        if (word.offset < firstText.size())
            firstRunOffsets.push_back(word.offset);
    }
    QVERIFY(offsets == firstRunOffsets);
}

void TestParallelRender::sameSoundForEveryNumberOfJobs_data()
{
    QTest::addColumn<QString>("voiceName");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QByteArray>("list");
    QTest::newRow("default values")
        << "English (Great Britain) male" << 175 << 50 << 100 << QByteArray();
    QTest::newRow("values and a list")
        << "English (Great Britain) female" << 260 << 20 << 150
        << QByteArray("\"garden\",\"big green garden\"\r\n\"seven\",\"six plus one\"\r\n");
}

void TestParallelRender::sameSoundForEveryNumberOfJobs()
{
    QFETCH(QString, voiceName);
    QFETCH(int, rate);
    QFETCH(int, pitch);
    QFETCH(int, volume);
    QFETCH(QByteArray, list);
    SpeechVoice voice(engine);
    QVERIFY(configure(voice, voiceName, rate, pitch, volume, list));
    const QString whole = prose(260);
    const auto text = SpeechText::whole(whole);
    const std::vector<SpeechRun> runs = CutIntoRuns(*text);
    QVERIFY(runs.size() >= 4);

    const Rendered one = render(voice, text, 1);
    QVERIFY2(!one.failure.failed(), qPrintable(one.failure.Description));
    QCOMPARE(one.processes, 1);
    QVERIFY(one.samples.size() > size_t(22050 * 60));
    // Words in order, from the first to the last of the text (the words of a replacement
    // stand at the word they replace).
    QVERIFY(one.words.size() > 1000);
    for (size_t i = 1; i < one.words.size(); ++i) {
        QVERIFY(one.words[i].sample > one.words[i - 1].sample);
        QVERIFY(one.words[i].offset >= one.words[i - 1].offset);
    }
    QCOMPARE(one.words.front().offset, 0);
    QVERIFY(one.words.back().offset > whole.size() - 20);
    QVERIFY(one.words.back().sample < qint64(one.samples.size()));

    for (const int jobs : {2, 3}) {
        const Rendered many = render(voice, text, jobs);
        QVERIFY2(!many.failure.failed(), qPrintable(many.failure.Description));
        QCOMPARE(many.processes, jobs);
        QCOMPARE(firstDifference(many.samples, one.samples), -1);
        QVERIFY(many.words == one.words);
    }
}

void TestParallelRender::textTakenInParts()
{
    // As the window hands over a document: parts that come while the runs are spoken.
    const QString whole = prose(200);
    const auto feed = [&whole](SpeechText &text) {
        for (qsizetype at = 0; at < whole.size();) {
            const qsizetype end = std::min(whole.size(), at + 900);
            TextPieces::Piece cut{end, true};
            if (end < whole.size()) {
                cut = TextPieces::lastBreak(QStringView(whole).sliced(at, end - at));
                cut.end += at;
            }
            text.append(whole.sliced(at, cut.end - at), cut.sentenceEnd);
            at = cut.end;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        text.finish();
    };
    SpeechVoice voice(engine);
    std::vector<Rendered> rendered;
    for (const int jobs : {1, 3}) {
        const auto text = std::make_shared<SpeechText>();
        std::thread feeder([&] { feed(*text); });
        rendered.push_back(render(voice, text, jobs));
        feeder.join();
        QVERIFY2(!rendered.back().failure.failed(),
                 qPrintable(rendered.back().failure.Description));
    }
    QCOMPARE(rendered[1].processes, 3);
    QCOMPARE(firstDifference(rendered[0].samples, rendered[1].samples), -1);
    QVERIFY(rendered[0].words == rendered[1].words);
    QVERIFY(rendered[0].words.back().offset > whole.size() - 20);
}

void TestParallelRender::runsAheadWait()
{
    // The sound is taken slowly: the processes of later runs may not run on into memory.
    // Unbounded, the whole text's samples (over 100 MB) would be held. Each run ahead holds
    // its bound and what one read brings past it.
    SpeechVoice voice(engine);
    const auto text = SpeechText::whole(prose(900));
    QElapsedTimer clock;
    clock.start();
    const Rendered r = render(
        voice, text, 3, kProgram,
        [&](qint64) {
            if (clock.elapsed() < 4000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        },
        {}, false);
    QVERIFY2(!r.failure.failed(), qPrintable(r.failure.Description));
    QVERIFY(r.count * 2 > qint64(100) << 20);
    const qint64 bound = 3 * (ParallelRenderer::kAheadSamples * 2 + 512 * 1024);
    QVERIFY2(r.mostHeld < bound, qPrintable(QStringLiteral("%1 bytes held").arg(r.mostHeld)));
    // The runs ahead did fill up to their bound while the sound was taken slowly.
    QVERIFY2(r.mostHeld > ParallelRenderer::kAheadSamples * 2,
             qPrintable(QStringLiteral("%1 bytes held").arg(r.mostHeld)));
}

void TestParallelRender::failuresEndTheRender_data()
{
    // What befalls the render once its first sound has come; the failure it ends with.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("befall");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("no such program")
        << "/nonexistent/parlora-render"
        << "" << 1002 << "could not be started: /nonexistent/parlora-render";
    QTest::newRow("no worker") << "/bin/true"
                               << "" << 1002 << "ended with status 0";
    QTest::newRow("a run's process killed") << kProgram << "kill run" << 1002 << "signal 9";
    QTest::newRow("a worker killed") << kProgram << "kill worker" << 1002 << "signal 9";
    QTest::newRow("the sink fails") << kProgram << "sink" << 75 << "";
    QTest::newRow("cancel") << kProgram << "cancel" << 0 << "cancelled";
}

void TestParallelRender::failuresEndTheRender()
{
    QFETCH(QString, program);
    QFETCH(QString, befall);
    QFETCH(int, number);
    QFETCH(QString, description);
    SpeechVoice voice(engine);
    const auto text = SpeechText::whole(prose(300));
    std::vector<pid_t> seen;
    bool cancel = false;
    const auto onSound = [&](qint64) {
        const std::vector<pid_t> workers = ProcessTree::ChildrenOf(getpid());
        std::vector<pid_t> runs;
        for (const pid_t worker : workers) {
            for (const pid_t run : ProcessTree::ChildrenOf(worker))
                runs.push_back(run);
        }
        seen.insert(seen.end(), workers.begin(), workers.end());
        seen.insert(seen.end(), runs.begin(), runs.end());
        if (befall == u"kill run" && !runs.empty())
            ::kill(runs.back(), SIGKILL);
        if (befall == u"kill worker" && workers.size() > 1)
            ::kill(workers.back(), SIGKILL);
        cancel = befall == u"cancel";
        return befall != u"sink";
    };
    const Rendered r = render(voice, text, 2, program, onSound, [&cancel] { return cancel; });
    QCOMPARE(r.failure.Number, number);
    QVERIFY2(r.failure.Description.contains(description), qPrintable(r.failure.Description));
    if (!befall.isEmpty())
        QVERIFY(!seen.empty());
    // Every process it started is gone and reaped; theirs too.
    QVERIFY(ProcessTree::ChildrenOf(getpid()).empty());
    QTRY_VERIFY(ProcessTree::StillThere(seen).empty());
}

QTEST_GUILESS_MAIN(TestParallelRender)
#include "tst_parallelrender.moc"
