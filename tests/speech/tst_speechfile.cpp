#include "engine/EspeakSpeechControl.h"
#include "engine/TextPieces.h"
#include "engine/WavWriter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

namespace
{

struct Wav {
    bool valid = false;
    quint16 format = 0, channels = 0, bits = 0;
    quint32 rate = 0, riffSize = 0, dataSize = 0;
    qint64 fileSize = 0;
    std::vector<qint16> samples;
};

Wav readWav(const QString &path)
{
    Wav w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    w.fileSize = b.size();
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt " ||
        b.mid(36, 4) != "data")
        return w;
    const char *d = b.constData();
    w.riffSize = qFromLittleEndian<quint32>(d + 4);
    w.format = qFromLittleEndian<quint16>(d + 20);
    w.channels = qFromLittleEndian<quint16>(d + 22);
    w.rate = qFromLittleEndian<quint32>(d + 24);
    w.bits = qFromLittleEndian<quint16>(d + 34);
    w.dataSize = qFromLittleEndian<quint32>(d + 40);
    w.samples.resize((b.size() - 44) / 2);
    if (!w.samples.empty())
        std::memcpy(w.samples.data(), d + 44, w.samples.size() * 2);
    w.valid = true;
    return w;
}

// Header fields that agree with each other and with the file.
void verifyConsistent(const Wav &w, int rate)
{
    QVERIFY(w.valid);
    QCOMPARE(w.format, quint16(1));
    QCOMPARE(w.channels, quint16(1));
    QCOMPARE(w.bits, quint16(16));
    QCOMPARE(int(w.rate), rate);
    QCOMPARE(qint64(w.riffSize), w.fileSize - 8);
    QCOMPARE(qint64(w.dataSize), w.fileSize - 44);
}

double energy(const Wav &w)
{
    double sum = 0;
    for (const qint16 v : w.samples)
        sum += double(v) * v;
    return sum;
}

bool audible(const Wav &w)
{
    return std::any_of(w.samples.begin(), w.samples.end(),
                       [](qint16 v) { return std::abs(v) > 1000; });
}

const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");

} // namespace

// Speech rendered into WAV files, and the cutting of texts into pieces.
class TestSpeechFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void rendersValidWavReplacingTheFile();
    void volumesAreGains_data();
    void volumesAreGains();
    void queuedSpeakContinuesTheFile();
    void stopKeepsTheHeaderRight();
    void pauseHoldsTheRendering();
    void sizeLimitEndsTheFileWithAnError();
    void unwritablePathFails();
    void awkwardText_data();
    void awkwardText();
    void piecesCoverTheText_data();
    void piecesCoverTheText();
    void encodingMapsCodePointsToUtf16();

private:
    QString render(EspeakSpeechControl &c, const QString &name, const QString &text);
    QTemporaryDir m_dir;
    EspeakSpeechControl m_voice;
};

void TestSpeechFile::init()
{
    QVERIFY(m_voice.engine().ready());
    m_voice.Stop();
    m_voice.SetVolume(100);
    m_voice.SetSecondVolume(100);
    m_voice.SetSpeed(175);
}

QString TestSpeechFile::render(EspeakSpeechControl &c, const QString &name, const QString &text)
{
    const QString path = m_dir.filePath(name);
    c.SetOutputFile(path);
    if (!c.Speak(text))
        return {};
    if (!QTest::qWaitFor([&] { return c.Busy() == 0; }, 60000))
        return {};
    return path;
}

void TestSpeechFile::rendersValidWavReplacingTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("replace.wav"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1 << 20, 'x'));
    }
    QSignalSpy words(&m_voice, &SpeechControl::WordPosition);
    m_voice.SetOutputFile(path);
    QCOMPARE(m_voice.OutputFile(), path);
    QVERIFY(m_voice.Speak(kSentence));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    QVERIFY(!m_voice.failed());

    const Wav w = readWav(path);
    verifyConsistent(w, m_voice.engine().sampleRate());
    // About three seconds of speech, and sound in it.
    QVERIFY(w.samples.size() > size_t(2 * w.rate) && w.samples.size() < size_t(6 * w.rate));
    QVERIFY(*std::max_element(w.samples.begin(), w.samples.end()) > 3000);
    // A file gets no word positions.
    QTest::qWait(50);
    QCOMPARE(words.count(), 0);

    QVERIFY(m_voice.SetOutputFile(QString()));
    QCOMPARE(m_voice.OutputFile(), QString());
}

void TestSpeechFile::volumesAreGains_data()
{
    QTest::addColumn<qint32>("volume");
    QTest::addColumn<qint32>("secondVolume");
    QTest::newRow("silent") << 0 << 0;
    QTest::newRow("half") << 50 << 50;
    QTest::newRow("one channel") << 100 << 0;
    QTest::newRow("double") << 200 << 200;
}

void TestSpeechFile::volumesAreGains()
{
    // The engine does not render a text twice to the same samples within one process, so the
    // gain shows in the energy of the whole rendering.
    QFETCH(qint32, volume);
    QFETCH(qint32, secondVolume);
    const Wav reference = readWav(render(m_voice, QStringLiteral("unity.wav"), kSentence));
    m_voice.SetVolume(volume);
    m_voice.SetSecondVolume(secondVolume);
    const Wav w = readWav(render(m_voice, QStringLiteral("gain.wav"), kSentence));
    verifyConsistent(w, m_voice.engine().sampleRate());
    const double gain = (volume + secondVolume) / 200.0;
    const double ratio = energy(w) / energy(reference);
    if (gain == 0) {
        QCOMPARE(ratio, 0.0);
        QVERIFY(std::all_of(w.samples.begin(), w.samples.end(), [](qint16 v) { return v == 0; }));
    } else if (gain <= 1) {
        QVERIFY2(std::abs(ratio - gain * gain) < 0.05 * gain * gain,
                 qPrintable(QString::number(ratio)));
    } else {
        // Clipped at full scale.
        QVERIFY2(ratio > 2.5 && ratio < gain * gain * 1.05, qPrintable(QString::number(ratio)));
        QCOMPARE(*std::max_element(w.samples.begin(), w.samples.end()), qint16(32767));
    }
}

void TestSpeechFile::queuedSpeakContinuesTheFile()
{
    const QString second = QStringLiteral("A second text follows.");
    const Wav a = readWav(render(m_voice, QStringLiteral("a.wav"), kSentence));
    const Wav b = readWav(render(m_voice, QStringLiteral("b.wav"), second));

    const QString path = m_dir.filePath(QStringLiteral("ab.wav"));
    m_voice.SetOutputFile(path);
    QVERIFY(m_voice.Speak(kSentence));
    QVERIFY(m_voice.Speak(second));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    const Wav ab = readWav(path);
    verifyConsistent(ab, m_voice.engine().sampleRate());
    const double joined = double(a.samples.size() + b.samples.size());
    QVERIFY(std::abs(double(ab.samples.size()) - joined) < 0.03 * joined);

    // Once finished, the next speak starts the file afresh.
    QVERIFY(m_voice.Speak(second));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    const double alone = double(readWav(path).samples.size());
    QVERIFY(std::abs(alone - double(b.samples.size())) < 0.03 * alone);
}

void TestSpeechFile::stopKeepsTheHeaderRight()
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += kSentence;
    const QString path = m_dir.filePath(QStringLiteral("stopped.wav"));
    m_voice.SetOutputFile(path);
    QVERIFY(m_voice.Speak(text));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 2'000'000, 30000);
    QVERIFY(m_voice.Stop());
    QCOMPARE(m_voice.Busy(), 0);
    const Wav w = readWav(path);
    verifyConsistent(w, m_voice.engine().sampleRate());
    // Far less than the whole text (about 100 minutes), and it stays as it is.
    QVERIFY(w.dataSize < 100'000'000);
    QTest::qWait(100);
    QCOMPARE(QFileInfo(path).size(), w.fileSize);
}

void TestSpeechFile::pauseHoldsTheRendering()
{
    const QString path = m_dir.filePath(QStringLiteral("paused.wav"));
    m_voice.SetOutputFile(path);
    QVERIFY(m_voice.Pause());
    QVERIFY(m_voice.Speak(kSentence.repeated(20)));
    QTest::qWait(200);
    QCOMPARE(m_voice.Busy(), 1);
    QCOMPARE(QFileInfo(path).size(), 44);
    QVERIFY(m_voice.Resume());
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    const Wav w = readWav(path);
    verifyConsistent(w, m_voice.engine().sampleRate());
    QVERIFY(w.samples.size() > size_t(40 * w.rate));
}

void TestSpeechFile::sizeLimitEndsTheFileWithAnError()
{
    auto engine = std::make_shared<SpeechEngine>();
    engine->setWavSizeLimitForTesting(100'001);
    EspeakSpeechControl voice(engine);
    const QString path = m_dir.filePath(QStringLiteral("limit.wav"));
    voice.SetOutputFile(path);
    QVERIFY(voice.Speak(kSentence + kSentence));
    QVERIFY(voice.Speak(kSentence));
    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 30000));
    QCOMPARE(voice.lastError().Number, ErrorNumber::FileSizeLimit);
    QVERIFY(voice.lastError().Description.contains(QStringLiteral("limit")));
    const Wav w = readWav(path);
    verifyConsistent(w, engine->sampleRate());
    QCOMPARE(w.dataSize, 100'000u);
    // Reported once; the control works on.
    QCOMPARE(voice.Busy(), 0);
    QVERIFY(!voice.failed());
    voice.SetOutputFile(m_dir.filePath(QStringLiteral("after.wav")));
    QVERIFY(voice.Speak(QStringLiteral("Short.")));
    QVERIFY(QTest::qWaitFor([&] { return voice.Busy() == 0; }, 30000));
    QVERIFY(!voice.failed());
}

void TestSpeechFile::unwritablePathFails()
{
    m_voice.SetOutputFile(m_dir.filePath(QStringLiteral("missing/folder/x.wav")));
    QVERIFY(!m_voice.Speak(kSentence));
    QVERIFY(m_voice.failed());
    QVERIFY(!m_voice.lastError().Description.isEmpty());
    QCOMPARE(m_voice.Busy(), 0);
}

void TestSpeechFile::awkwardText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("NUL inside") << QStringLiteral("before") + QChar(0) + QStringLiteral(" after");
    QTest::newRow("unpaired surrogates")
        << QString(QChar(0xD800)) + QStringLiteral("a ") + QChar(0xDC00);
    QTest::newRow("emoji and umlauts") << QStringLiteral("Grüße 😀 an alle → 5,50 €.");
    QTest::newRow("one long word") << QString(5000, u'a');
    QTest::newRow("markup") << QStringLiteral("<speak>no <b>markup</b> & such</speak>");
}

void TestSpeechFile::awkwardText()
{
    QFETCH(QString, text);
    const Wav w = readWav(render(m_voice, QStringLiteral("awkward.wav"), text));
    verifyConsistent(w, m_voice.engine().sampleRate());
    QCOMPARE(audible(w), !text.isEmpty());
}

void TestSpeechFile::piecesCoverTheText_data()
{
    QTest::addColumn<QString>("text");
    QString sentences;
    for (int i = 0; i < 200; ++i)
        sentences += QStringLiteral("Sentence number %1 is here. ").arg(i);
    QTest::newRow("sentences") << sentences;
    QTest::newRow("no breaks") << QString(10000, u'x');
    QString pairs;
    for (int i = 0; i < 3000; ++i)
        pairs += QStringLiteral("😀");
    QTest::newRow("surrogate pairs") << pairs;
    QTest::newRow("numbers")
        << QStringLiteral("Pi is 3.14159 and e is 2.71828, roughly. ").repeated(50);
}

void TestSpeechFile::piecesCoverTheText()
{
    QFETCH(QString, text);
    qsizetype at = 0;
    int pieces = 0;
    while (at < text.size()) {
        const auto piece = TextPieces::next(text, at);
        QVERIFY(piece.end > at && piece.end <= text.size());
        QVERIFY(piece.end - at <= 1500);
        QVERIFY(!text[piece.end - 1].isHighSurrogate() || piece.end == text.size());
        if (piece.sentenceEnd && piece.end < text.size())
            QVERIFY(text[piece.end - 1].isSpace());
        // Numbers with a decimal point stay whole.
        QVERIFY(!text.mid(at, piece.end - at).endsWith(QStringLiteral("3.")));
        at = piece.end;
        ++pieces;
    }
    QVERIFY(pieces > 1);
}

void TestSpeechFile::encodingMapsCodePointsToUtf16()
{
    const QString text = QStringLiteral("a😀b") + QChar(0) + QChar(0xDC00) + QStringLiteral("ü");
    TextPieces::Encoded e;
    TextPieces::encode(text, e);
    QCOMPARE(e.codePointOffsets, (std::vector<qint32>{0, 1, 3, 4, 5, 6, 7}));
    QCOMPARE(e.utf8, QByteArray("a\xF0\x9F\x98\x80"
                                "b \xEF\xBF\xBD\xC3\xBC"));
}

QTEST_GUILESS_MAIN(TestSpeechFile)
#include "tst_speechfile.moc"
