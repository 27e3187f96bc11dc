/*
 * Renders speech from EspeakSpeechControl into sound files and checks the results, and checks how
 * TextPieces cuts text into spoken pieces. The helpers in the anonymous namespace parse a written
 * WAV by walking its RIFF chunks, check that its header agrees with the file, and measure energy,
 * loudness and long silences. Most slots go through render(), which sets the output file, speaks,
 * and waits for Busy() to reach zero. init() puts the shared m_voice back to its default volumes
 * and speed before each test. Most checks compare the lengths or energies of two renderings of
 * related texts rather than absolute values.
 */
#include "Corrections.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SpeechText.h"
#include "engine/TextPieces.h"
#include "export/SoundFileTransfer.h"
#include "FileSizeLimit.h"
#include "MonitorRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <optional>
#include <sndfile.h>

namespace
{

// Parsed view of one WAV file. valid is set only when a "fmt " chunk was found before the "data"
// chunk.
struct Wav {
    bool valid = false;
    quint16 format = 0, channels = 0, bits = 0;
    // riffSize and dataSize are the sizes the header declares, kept so they can be compared with
    // the real file size.
    quint32 rate = 0, riffSize = 0, dataSize = 0;
    // dataOffset is the file offset of the first sample byte, just past the data chunk's 8-byte
    // header.
    qint64 fileSize = 0, dataOffset = 0;
    // Filled from every byte after the data chunk header up to the end of the file, as 16-bit
    // values in host byte order.
    std::vector<qint16> samples;
};

// A RIFF WAVE file, its chunks walked: "fmt " and "data" wherever they are.
Wav readWav(const QString &path)
{
    // Every early return hands back this Wav with valid still false.
    Wav w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    // fileSize is set before the signature check, so a file that is too short or foreign still
    // reports its size.
    w.fileSize = b.size();
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE")
        return w;
    const char *d = b.constData();
    w.riffSize = qFromLittleEndian<quint32>(d + 4);
    bool format = false;
    // The walk goes on only while a full 8-byte chunk header (id and size) remains.
    for (qint64 at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(d + at + 4);
        // The field offsets are from the chunk start: body offset 0 holds the format tag, 2 the
        // channel count, 4 the rate and 14 the bits per sample.
        if (id == "fmt " && size >= 16) {
            w.format = qFromLittleEndian<quint16>(d + at + 8);
            w.channels = qFromLittleEndian<quint16>(d + at + 10);
            w.rate = qFromLittleEndian<quint32>(d + at + 12);
            w.bits = qFromLittleEndian<quint16>(d + at + 22);
            format = true;
        } else if (id == "data") {
            w.dataSize = size;
            w.dataOffset = at + 8;
            // The count comes from the bytes left in the file, not from the declared size, and an
            // odd last byte is dropped. For example, 1001 bytes give 500 samples.
            w.samples.resize(size_t(b.size() - w.dataOffset) / 2);
            if (!w.samples.empty())
                std::memcpy(w.samples.data(), d + w.dataOffset, w.samples.size() * 2);
            // If the data chunk comes before any fmt chunk, the loop still stops here and the Wav
            // stays invalid.
            w.valid = format;
            break;
        }
        // Chunk bodies are padded to an even length. A chunk declaring 5 bytes moves the walk 8 +
        // 5 + 1 = 14 bytes on.
        at += 8 + size + (size & 1);
    }
    return w;
}

// Header fields that agree with each other and with the file.
void verifyConsistent(const Wav &w, int rate)
{
    // A failing QVERIFY or QCOMPARE returns from this helper only, so the calling slot carries on
    // after it.
    QVERIFY(w.valid);
    // PCM, plain or in the extensible form.
    QVERIFY(w.format == 1 || w.format == 0xFFFE);
    QCOMPARE(w.channels, quint16(1));
    QCOMPARE(w.bits, quint16(16));
    QCOMPARE(int(w.rate), rate);
    // The RIFF size counts everything after its own 8-byte header. A 44-byte header plus 1000 data
    // bytes gives fileSize 1044 and riffSize 1036.
    QCOMPARE(qint64(w.riffSize), w.fileSize - 8);
    // The data chunk must run to the end of the file, so no trailing chunk or leftover bytes are
    // allowed.
    QCOMPARE(qint64(w.dataSize), w.fileSize - w.dataOffset);
}

// Sum of squared samples. Using double keeps it from overflowing, since one full-scale sample
// already adds about 1.07e9.
double energy(const Wav &w)
{
    double sum = 0;
    for (const qint16 v : w.samples)
        sum += double(v) * v;
    return sum;
}

// True as soon as any sample's magnitude passes 1000, so silence and near-silence both count as
// not audible.
bool audible(const Wav &w)
{
    return std::any_of(w.samples.begin(), w.samples.end(),
                       [](qint16 v) { return std::abs(v) > 1000; });
}

// The trailing blank keeps copies joined by repeated() apart as separate sentences.
const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");

// Long silences, as the ear counts them.
int pauses(const Wav &w)
{
    // Uses the file's own sample rate, so the count does not depend on the engine's rate.
    return LongSilences(w.samples, int(w.rate), 150, 400);
}

// `text` wrapped into lines of at most `columns` characters, at blanks.
QString wrapped(const QString &text, qsizetype columns, const QString &lineBreak)
{
    // Greedy wrap: with 10 columns, "aaaa bbbb cccc" gives "aaaa bbbb" (9 characters), then a
    // break, then "cccc", since 9 + 1 + 4 = 14 is over 10.
    QString out;
    qsizetype line = 0;
    // SkipEmptyParts folds runs of blanks into one, so the output never holds doubled spaces.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A word longer than columns still goes alone on its own line, because the first word of a
        // line is never wrapped.
        if (line > 0 && line + 1 + word.size() > columns) {
            out += lineBreak;
            line = 0;
        } else if (line > 0) {
            out += u' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

// Every piece of `text`: where it ends and whether a pause follows.
QString pieceEnds(const QString &text, qsizetype minLength)
{
    // Builds a string like "5. 10. 17. 21.", where each number is a piece end and a dot marks an
    // end followed by a pause.
    QStringList ends;
    for (qsizetype at = 0; at < text.size();) {
        const auto piece = TextPieces::next(text, at, minLength);
        ends << QString::number(piece.end) + (piece.sentenceEnd ? QStringLiteral(".") : QString());
        // The loop moves forward only because next() returns an end beyond at.
        at = piece.end;
    }
    return ends.join(u' ');
}

} // namespace

// Registers SoundFormat so it can serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(SoundFormat)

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
    void pauseLeavesTheRenderingGoing();
    void fullDiskEndsTheFileWithAReport();
    void aFileReserveEndsTheRendering();
    void extensionChoosesTheFormat_data();
    void extensionChoosesTheFormat();
    void unwritablePathFails();
    void awkwardText_data();
    void awkwardText();
    void piecesCoverTheText_data();
    void piecesCoverTheText();
    void encodingMapsCodePointsToUtf16();
    void piecesEndAtSentencesAndParagraphs_data();
    void piecesEndAtSentencesAndParagraphs();
    void wrappedLinesSoundLikeOneLine_data();
    void wrappedLinesSoundLikeOneLine();
    void textInPartsSoundsAsAWhole();
    void correctionGoesPieceByPiece();
    void rulesOfTheVoicesLanguage();
    void correctionAtAPieceStart();

private:
    // Returns an empty string if Speak fails or the wait times out. readWav then gives an invalid
    // Wav, which makes verifyConsistent fail.
    QString render(EspeakSpeechControl &c, const QString &name, const QString &text);
    // One temporary directory for the whole run, so a file name reused by another test or data row
    // overwrites the earlier file.
    QTemporaryDir m_dir;
    // Shared by every slot. Tests that change its pronunciation list, pause or reserve set it back
    // themselves.
    EspeakSpeechControl m_voice;
};

// Runs before each test function and before each of its data rows.
void TestSpeechFile::init()
{
    QVERIFY(m_voice.engine().ready());
    // Stops anything a previous test left running before the volumes and speed are set.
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
    // Waits up to 60 seconds for the queue to drain.
    if (!QTest::qWaitFor([&] { return c.Busy() == 0; }, 60000))
        return {};
    return path;
}

void TestSpeechFile::rendersValidWavReplacingTheFile()
{
    // The file is filled beforehand with 1 MiB of junk. If any old tail survived, the riffSize
    // check in verifyConsistent would fail.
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

    // An empty path switches m_voice back to no output file, and the call must report success.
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
    // The reference is rendered again for every row at the 100/100 volumes set by init().
    const Wav reference = readWav(render(m_voice, QStringLiteral("unity.wav"), kSentence));
    m_voice.SetVolume(volume);
    m_voice.SetSecondVolume(secondVolume);
    const Wav w = readWav(render(m_voice, QStringLiteral("gain.wav"), kSentence));
    verifyConsistent(w, m_voice.engine().sampleRate());
    // The expected gain is the mean of the two volumes over 100: 50/50 gives 0.5, 100/0 gives 0.5,
    // and 200/200 gives 2.
    const double gain = (volume + secondVolume) / 200.0;
    // Energy goes with the square of the gain, so the 0.5 rows expect a ratio of 0.25, within 5%.
    const double ratio = energy(w) / energy(reference);
    // At zero gain the ratio must be exactly 0 and every sample 0.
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
    // Separate renderings of each text give the yardstick for the combined length.
    const Wav a = readWav(render(m_voice, QStringLiteral("a.wav"), kSentence));
    const Wav b = readWav(render(m_voice, QStringLiteral("b.wav"), second));

    const QString path = m_dir.filePath(QStringLiteral("ab.wav"));
    m_voice.SetOutputFile(path);
    // The first text is still coming when the second is queued, so the first is under way.
    auto first = std::make_shared<SpeechText>();
    QVERIFY(m_voice.Speak(first));
    QVERIFY(m_voice.Speak(second));
    first->append(kSentence);
    first->finish();
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    const Wav ab = readWav(path);
    verifyConsistent(ab, m_voice.engine().sampleRate());
    const double joined = double(a.samples.size() + b.samples.size());
    // The joined file must be within 3% of the two separate lengths added together.
    QVERIFY(std::abs(double(ab.samples.size()) - joined) < 0.03 * joined);

    // Once finished, the next speak starts the file afresh.
    QVERIFY(m_voice.Speak(second));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    const double alone = double(readWav(path).samples.size());
    QVERIFY(std::abs(alone - double(b.samples.size())) < 0.03 * alone);
}

void TestSpeechFile::stopKeepsTheHeaderRight()
{
    // 2000 sentences, far more than can be rendered before the stop.
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += kSentence;
    const QString path = m_dir.filePath(QStringLiteral("stopped.wav"));
    m_voice.SetOutputFile(path);
    QVERIFY(m_voice.Speak(text));
    // Waiting until the file passes 2,000,000 bytes makes sure Stop lands in the middle of the
    // rendering.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 2'000'000, 30000);
    QVERIFY(m_voice.Stop());
    // Busy() is zero right after Stop() returns, with no waiting.
    QCOMPARE(m_voice.Busy(), 0);
    const Wav w = readWav(path);
    verifyConsistent(w, m_voice.engine().sampleRate());
    // Far less than the whole text (about 100 minutes), and it stays as it is.
    QVERIFY(w.dataSize < 100'000'000);
    // After 100 ms the size must be unchanged, so nothing is written after the stop.
    QTest::qWait(100);
    QCOMPARE(QFileInfo(path).size(), w.fileSize);
}

void TestSpeechFile::pauseLeavesTheRenderingGoing()
{
    // Pause is for the ear: a file is written to its end while the control is paused, after
    // what other controls have to say that is not paused.
    EspeakSpeechControl other;
    const QString otherPath = m_dir.filePath(QStringLiteral("other.wav"));
    other.SetOutputFile(otherPath);
    const QString path = m_dir.filePath(QStringLiteral("paused.wav"));
    m_voice.SetOutputFile(path);
    // m_voice is paused before it is given anything to speak.
    QVERIFY(m_voice.Pause());
    QVERIFY(m_voice.Speak(kSentence.repeated(20)));
    // other is not paused. Its 20 sentences are expected to finish before m_voice's.
    QVERIFY(other.Speak(kSentence.repeated(20)));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    QVERIFY(!m_voice.failed());
    QCOMPARE(other.Busy(), 0);
    // The paused one let the other go first.
    QVERIFY(QFileInfo(otherPath).lastModified() <= QFileInfo(path).lastModified());
    const Wav w = readWav(path);
    verifyConsistent(w, m_voice.engine().sampleRate());
    // 20 sentences must give more than 40 seconds of samples, so pausing did not cut the file
    // short.
    QVERIFY(w.samples.size() > size_t(40 * w.rate));
    // Takes m_voice out of pause so later tests do not start paused.
    QVERIFY(m_voice.Resume());
}

void TestSpeechFile::aFileReserveEndsTheRendering()
{
    // More than the whole disk is to stay free: the rendering ends at once, as a failure of
    // its speak that says why; the next file without the reserve is written in full.
    QSignalSpy failures(&m_voice, &SpeechControl::SpeechFailed);
    // A reserve of 2^62 bytes, which no disk can leave free.
    QVERIFY(m_voice.SetFileReserve(qint64(1) << 62));
    const QString path = m_dir.filePath(QStringLiteral("reserved.wav"));
    m_voice.SetOutputFile(path);
    QVERIFY(m_voice.Speak(kSentence.repeated(20)));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    // The error kind is FileAccess, and its text gives the reason.
    QCOMPARE(m_voice.lastError().Number, ErrorNumber::FileAccess);
    QVERIFY2(m_voice.lastError().Description.contains(QStringLiteral("free on its disk")),
             qPrintable(m_voice.lastError().Description));
    // QTRY waits for the signal to be delivered, and exactly one failure is expected.
    QTRY_COMPARE(failures.count(), 1);
    // Nothing is written as samples when the reserve stops the rendering.
    QVERIFY(readWav(path).samples.empty());
    // A reserve of 0 turns the limit off. The same path is then rendered in full, to more than 2
    // seconds.
    QVERIFY(m_voice.SetFileReserve(0));
    QVERIFY(m_voice.Speak(kSentence));
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    QVERIFY(!m_voice.failed());
    QVERIFY(readWav(path).samples.size() > size_t(2 * m_voice.engine().sampleRate()));
}

void TestSpeechFile::extensionChoosesTheFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<SoundFormat>("format");
    QTest::newRow("mp3") << "speech.mp3" << SoundFormat::Mp3;
    // The mixed-case ".Opus" row shows that the extension is matched regardless of case.
    QTest::newRow("opus") << "speech.Opus" << SoundFormat::Opus;
    QTest::newRow("flac") << "speech.flac" << SoundFormat::Flac;
    // An unknown extension falls back to WAV.
    QTest::newRow("unknown: WAV") << "speech.txt" << SoundFormat::Wav;
}

void TestSpeechFile::extensionChoosesTheFormat()
{
    QFETCH(QString, name);
    QFETCH(SoundFormat, format);
    const QString path = m_dir.filePath(name);
    m_voice.SetOutputFile(path);
    // Two speaks continue one file; the first text is still coming when the second is queued,
    // so that the first is still open for the second however busy the machine is.
    auto first = std::make_shared<SpeechText>();
    QVERIFY(m_voice.Speak(first));
    QVERIFY(m_voice.Speak(kSentence));
    first->append(kSentence);
    first->finish();
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    QVERIFY(!m_voice.failed());
    // SoundFileFormat must give the row's format for the written path.
    QCOMPARE(SoundFileFormat(path), std::optional<SoundFormat>(format));
    SF_INFO info{};
    // libsndfile opens every one of these formats, so one reading loop counts frames for all of
    // them.
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY(file);
    std::vector<short> buffer(4096);
    qint64 frames = 0;
    // Frames are read in blocks of 4096 until sf_readf_short returns zero.
    for (sf_count_t n; (n = sf_readf_short(file, buffer.data(), 4096)) > 0;)
        frames += n;
    sf_close(file);
    // Two sentences of about three seconds each.
    const double seconds = double(frames) / info.samplerate;
    QVERIFY2(seconds > 4.0 && seconds < 12.0, qPrintable(QString::number(seconds)));
}

void TestSpeechFile::fullDiskEndsTheFileWithAReport()
{
    // A file size limit fails writes the way a full disk does, also for root.
    constexpr rlim_t kLimit = 300'000;
    EspeakSpeechControl voice;
    QSignalSpy failures(&voice, &SpeechControl::SpeechFailed);
    const QString full = m_dir.filePath(QStringLiteral("full.wav"));
    const QString after = m_dir.filePath(QStringLiteral("after.wav"));
    // The limit is held in an optional so that reset() can end it right after the wait, before the
    // files are checked.
    auto limit = std::make_optional<FileSizeLimit>(kLimit);
    voice.SetOutputFile(full);
    const bool spoken = voice.Speak(kSentence.repeated(200)); // about 25 MB of WAV
    // A file job queued behind it still gets its turn.
    voice.SetOutputFile(after);
    const bool queued = voice.Speak(QStringLiteral("Short."));
    ErrorRecord reported;
    // Each poll copies lastError() whenever failed() holds, and reports done once Busy() reaches
    // zero, within 30 seconds.
    const bool ended = QTest::qWaitFor(
        [&] {
            const bool busy = voice.Busy() != 0;
            if (voice.failed())
                reported = voice.lastError();
            return !busy;
        },
        30000);
    limit.reset();

    QVERIFY(spoken && queued);
    QVERIFY(ended);
    // The failure is the first speak's: told with its number, not the later file's.
    QCOMPARE(reported.Number, 0);
    QTRY_COMPARE(failures.count(), 1);
    // The signal's first argument is 1, the number of the first speak, not of the later one.
    QCOMPARE(failures[0].at(0).toInt(), 1);
    QCOMPARE(failures[0].at(1).toInt(), ErrorNumber::FileAccess);
    // The failure text must name the path of the file that hit the limit.
    QVERIFY2(failures[0].at(2).toString().contains(full), qPrintable(failures[0].at(2).toString()));
    // What reached the disk is a valid WAV file.
    const Wav w = readWav(full);
    verifyConsistent(w, voice.engine().sampleRate());
    // More than 100,000 data bytes made it to disk, and the file, with its header rewritten, is
    // still within the limit.
    QVERIFY(w.dataSize > 100'000 && w.fileSize <= qint64(kLimit));
    const Wav a = readWav(after);
    verifyConsistent(a, voice.engine().sampleRate());
    // The queued speak's file has real sound in it even though the earlier speak failed.
    QVERIFY(audible(a));
    QCOMPARE(voice.Busy(), 0);
}

void TestSpeechFile::unwritablePathFails()
{
    // The folder does not exist, so Speak fails at once, with failed() set and nothing left
    // queued.
    m_voice.SetOutputFile(m_dir.filePath(QStringLiteral("missing/folder/x.wav")));
    QVERIFY(!m_voice.Speak(kSentence));
    QVERIFY(m_voice.failed());
    QVERIFY(!m_voice.lastError().Description.isEmpty());
    QCOMPARE(m_voice.Busy(), 0);
}

void TestSpeechFile::awkwardText_data()
{
    QTest::addColumn<QString>("text");
    // Empty text must still give a WAV whose header is consistent, with no audible sound.
    QTest::newRow("empty") << QString();
    QTest::newRow("NUL inside") << QStringLiteral("before") + QChar(0) + QStringLiteral(" after");
    QTest::newRow("unpaired surrogates")
        << QString(QChar(0xD800)) + QStringLiteral("a ") + QChar(0xDC00);
    QTest::newRow("emoji and umlauts") << QStringLiteral("Grüße 😀 an alle → 5,50 €.");
    // One 5000-character word, longer than any piece may be.
    QTest::newRow("one long word") << QString(5000, u'a');
    QTest::newRow("markup") << QStringLiteral("<speak>no <b>markup</b> & such</speak>");
}

void TestSpeechFile::awkwardText()
{
    QFETCH(QString, text);
    const Wav w = readWav(render(m_voice, QStringLiteral("awkward.wav"), text));
    verifyConsistent(w, m_voice.engine().sampleRate());
    // Sound is expected exactly when the text is not empty.
    QCOMPARE(audible(w), !text.isEmpty());
}

void TestSpeechFile::piecesCoverTheText_data()
{
    QTest::addColumn<QString>("text");
    QString sentences;
    // 200 numbered sentences, more than fits in one piece.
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
        // Uses the default minimum length.
        const auto piece = TextPieces::next(text, at);
        // Each piece moves forward and stays inside the text.
        QVERIFY(piece.end > at && piece.end <= text.size());
        // No piece is longer than 1500 UTF-16 units.
        QVERIFY(piece.end - at <= 1500);
        // A piece never ends between the two halves of a surrogate pair, except at the very end of
        // the text.
        QVERIFY(!text[piece.end - 1].isHighSurrogate() || piece.end == text.size());
        // A piece that ends a sentence before the end of the text includes the blank after the
        // sentence.
        if (piece.sentenceEnd && piece.end < text.size())
            QVERIFY(text[piece.end - 1].isSpace());
        // Numbers with a decimal point stay whole.
        QVERIFY(!text.mid(at, piece.end - at).endsWith(QStringLiteral("3.")));
        at = piece.end;
        ++pieces;
    }
    // Each row is long enough to need more than one piece.
    QVERIFY(pieces > 1);
}

void TestSpeechFile::encodingMapsCodePointsToUtf16()
{
    // Mixes a surrogate pair, a NUL and a lone low surrogate among plain letters.
    const QString text = QStringLiteral("a😀b") + QChar(0) + QChar(0xDC00) + QStringLiteral("ü");
    TextPieces::Encoded e;
    TextPieces::encode(text, e);
    // One UTF-16 offset per code point plus the end: "a" at 0, the emoji at 1 taking two units,
    // "b" at 3, NUL at 4, the lone surrogate at 5, "ü" at 6, and the end at 7.
    QCOMPARE(e.codePointOffsets, (std::vector<qint32>{0, 1, 3, 4, 5, 6, 7}));
    QCOMPARE(e.utf8, QByteArray("a\xF0\x9F\x98\x80"
                                "b \xEF\xBF\xBD\xC3\xBC"));
}

void TestSpeechFile::piecesEndAtSentencesAndParagraphs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<QString>("ends"); // "." after an end with a pause
    // "One. " covers indices 0 to 4, so its piece ends at 5. Likewise 10 and 17 follow, and the
    // text end at 21 carries a pause.
    QTest::newRow("sentences") << "One. Two! Three? Four" << 1 << "5. 10. 17. 21.";
    // With minLength 8, "One. " (5 characters) joins "Two! " to end at 10. From 10, "Three? " (7
    // characters) joins "Four" to end at 21.
    QTest::newRow("short sentences gather") << "One. Two! Three? Four" << 8 << "10. 21.";
    // The line breaks at 3 and 7–8 do not end anything. The first end is after "three. " at 16.
    QTest::newRow("line breaks are blanks") << "One\ntwo\r\nthree. Four" << 1 << "16. 20.";
    QTest::newRow("colon and semicolon go on") << "One: two; three. Four" << 1 << "17. 21.";
    // With minLength 100 only paragraph ends count: 9 after the two newlines, and 26 after "\r\n
    // \r\n", where a line holding just a blank still counts as empty.
    QTest::newRow("an empty line ends a paragraph")
        << "Heading\n\nText goes on\r\n \r\nand on" << 100 << "9. 26. 32.";
    // The end comes after the closing quote and its blank, at 16, not after the full stop inside
    // the quotes.
    QTest::newRow("after closing quotes") << "He said \"Stop.\" Then" << 1 << "16. 20.";
    // "3.14" does not end a piece. The first end is after "e.g. " at 20.
    QTest::newRow("numbers stay") << "Pi is 3.14 and e.g. this" << 1 << "20. 24.";
    // An empty ends column selects the length-limit branch in the test.
    QTest::newRow("too long: at a blank, no pause") << "aaaa bbbb cccc" << 1 << "";
}

void TestSpeechFile::piecesEndAtSentencesAndParagraphs()
{
    QFETCH(QString, text);
    QFETCH(int, minLength);
    QFETCH(QString, ends);
    if (ends.isEmpty()) {
        // No sentence end within the length limit.
        const auto piece = TextPieces::next(text, 0, 1, 8);
        QCOMPARE(piece.end, 5);
        QVERIFY(!piece.sentenceEnd);
        // lastBreak gives the last blank break, after "bbbb " at 10, also with no pause.
        QCOMPARE(TextPieces::lastBreak(text).end, 10);
        QVERIFY(!TextPieces::lastBreak(text).sentenceEnd);
        return;
    }
    QCOMPARE(pieceEnds(text, minLength), ends);
    // The last break before the end, for a text taken in parts.
    const QStringList all = pieceEnds(text, 1).split(u' ');
    const auto last = TextPieces::lastBreak(text);
    QCOMPARE(QString::number(last.end) + u'.', all.size() > 1 ? all[all.size() - 2] : QString());
}

void TestSpeechFile::wrappedLinesSoundLikeOneLine_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("blanks");
    QTest::addColumn<int>("morePauses");
    const QString paragraph = QStringLiteral(
        "The committee met on a grey morning in late autumn to discuss the budget for the "
        "coming year; the chairman opened with a short report on the state of the accounts, "
        "which were in better shape than expected: income had grown while costs stayed flat. "
        "After a long discussion about the new library and the repairs to the old school "
        "building the members agreed on a plan and went home.");
    // The wrapped lines and the one-line paragraph must give the same pauses and lengths within
    // 2%.
    QTest::newRow("LF") << wrapped(paragraph, 70, QStringLiteral("\n")) << paragraph << 0;
    QTest::newRow("CR LF") << wrapped(paragraph, 70, QStringLiteral("\r\n")) << paragraph << 0;
    QTest::newRow("short lines") << wrapped(paragraph, 25, QStringLiteral("\n")) << paragraph << 0;
    // An empty line still ends a paragraph.
    QTest::newRow("two paragraphs")
        << QStringLiteral("The report without a full stop\n\n") + paragraph
        << QStringLiteral("The report without a full stop ") + paragraph << 1;
}

void TestSpeechFile::wrappedLinesSoundLikeOneLine()
{
    QFETCH(QString, lines);
    QFETCH(QString, blanks);
    QFETCH(int, morePauses);
    const Wav a = readWav(render(m_voice, QStringLiteral("lines.wav"), lines));
    const Wav b = readWav(render(m_voice, QStringLiteral("blanks.wav"), blanks));
    verifyConsistent(a, m_voice.engine().sampleRate());
    verifyConsistent(b, m_voice.engine().sampleRate());
    QCOMPARE(pauses(a), pauses(b) + morePauses);
    if (morePauses == 0) {
        const double ratio = double(a.samples.size()) / double(b.samples.size());
        QVERIFY2(std::abs(ratio - 1) < 0.02, qPrintable(QString::number(ratio)));
    }
}

void TestSpeechFile::textInPartsSoundsAsAWhole()
{
    // Parts ending at a sentence, and one cut where no sentence ends: no pause there.
    const QString first = kSentence.repeated(5);
    const QString cut = QStringLiteral("The quick brown fox ");
    const QString rest = QStringLiteral("jumps over the lazy dog. ") + kSentence.repeated(3);
    const Wav whole = readWav(render(m_voice, QStringLiteral("whole.wav"), first + cut + rest));

    auto text = std::make_shared<SpeechText>();
    text->append(first);
    const QString path = m_dir.filePath(QStringLiteral("parts.wav"));
    m_voice.SetOutputFile(path);
    QVERIFY(m_voice.Speak(text));
    // The worker waits for what is still to come.
    QTest::qWait(300);
    QCOMPARE(m_voice.Busy(), 1);
    // cut is appended with false as the second argument. It is the part that ends in the middle of
    // a sentence.
    text->append(cut, false);
    text->append(rest);
    text->finish();
    QTRY_COMPARE_WITH_TIMEOUT(m_voice.Busy(), 0, 30000);
    const Wav parts = readWav(path);
    verifyConsistent(parts, m_voice.engine().sampleRate());
    // The text in parts must give the same number of pauses as the whole text and the same length
    // within 2%.
    QCOMPARE(pauses(parts), pauses(whole));
    const double ratio = double(parts.samples.size()) / double(whole.samples.size());
    QVERIFY2(std::abs(ratio - 1) < 0.02, qPrintable(QString::number(ratio)));
}

void TestSpeechFile::correctionGoesPieceByPiece()
{
    // The list rewrites each piece as it is spoken: the same speech as the text rewritten
    // before.
    const QByteArray list = "fox,great big wolf\r\nlazy,sleepy old\r\n";
    const QString text = kSentence.repeated(12);
    ErrorRecord error;
    // The whole text is corrected ahead of time, which gives the reference for correction done
    // while speaking.
    const QString corrected =
        CorrectPronunciationList(text, list, QStringLiteral("language.dat"), error).text();
    QVERIFY(!error.failed());
    const Wav before = readWav(render(m_voice, QStringLiteral("before.wav"), corrected));
    m_voice.SetPronunciationList(
        PronunciationList::read(list, QStringLiteral("language.dat"), error));
    const Wav asSpoken = readWav(render(m_voice, QStringLiteral("spoken.wav"), text));
    m_voice.SetPronunciationList(nullptr);
    const Wav plain = readWav(render(m_voice, QStringLiteral("plain.wav"), text));
    const auto ratio = [](const Wav &x, const Wav &y) {
        return double(x.samples.size()) / double(y.samples.size());
    };
    QVERIFY2(std::abs(ratio(asSpoken, before) - 1) < 0.02,
             qPrintable(QString::number(ratio(asSpoken, before))));
    // And not the text as it stood.
    QVERIFY2(ratio(asSpoken, plain) > 1.1, qPrintable(QString::number(ratio(asSpoken, plain))));
}

void TestSpeechFile::rulesOfTheVoicesLanguage()
{
    // A rule that leaves nothing of the words: for the voice's own language it silences the
    // text, for another language it does nothing.
    const QString language = m_voice.VoiceLanguageTag(m_voice.CurrentVoice());
    QVERIFY(!language.isEmpty());
    const auto withRule = [this](const QString &ruleLanguage, const QString &name) {
        // The regular expression \w+ is replaced with an empty string, which removes every word.
        PronunciationRule removeWords{QStringLiteral("\\w+"), QString(),
                                      PronunciationRule::Kind::RegularExpression, false,
                                      ruleLanguage};
        m_voice.SetPronunciationList(PronunciationList::fromRules({removeWords}));
        const Wav wav = readWav(render(m_voice, name, kSentence.repeated(3)));
        m_voice.SetPronunciationList(nullptr);
        return wav;
    };
    const Wav own = withRule(language.section(u'-', 0, 0), QStringLiteral("own.wav"));
    // "zz" stands for some other language, so the rule must leave the speech as it is.
    const Wav other = withRule(QStringLiteral("zz"), QStringLiteral("other.wav"));
    const Wav plain = readWav(render(m_voice, QStringLiteral("plain.wav"), kSentence.repeated(3)));
    QVERIFY(!plain.samples.empty());
    // Renders of one text differ by a few samples at most.
    QVERIFY2(
        std::abs(double(other.samples.size()) / double(plain.samples.size()) - 1) < 0.01,
        qPrintable(QStringLiteral("%1 of %2").arg(other.samples.size()).arg(plain.samples.size())));
    // With the voice's own language the rule leaves less than a quarter of the plain length.
    QVERIFY2(
        own.samples.size() * 4 < plain.samples.size(),
        qPrintable(QStringLiteral("%1 of %2").arg(own.samples.size()).arg(plain.samples.size())));
}

void TestSpeechFile::correctionAtAPieceStart()
{
    // A long sentence ends a piece; the word after it starts the next one, and an entry that
    // begins with a blank matches it there as it does within a sentence.
    const QByteArray list = "\" dog\",\" dog that barks and barks all night long\"\r\n";
    const QString longSentence =
        QStringLiteral("This sentence is long enough to end a piece of its own, as it goes on and "
                       "on about nothing in particular for well over a hundred and sixty "
                       "characters, which is where a piece may end. ");
    QVERIFY(longSentence.size() > 160);
    const QString text = (longSentence + QStringLiteral("Dog days are here. ")).repeated(3);
    // The first piece ends exactly after the long sentence and its blank, so the next piece begins
    // with "Dog".
    QCOMPARE(TextPieces::next(text, 0).end, longSentence.size());
    ErrorRecord error;
    const QString corrected =
        CorrectPronunciationList(text, list, QStringLiteral("language.dat"), error).text();
    QVERIFY(!error.failed());
    // All three "Dog" words, each at the start of a piece, are replaced, so the match ignores
    // case.
    QCOMPARE(corrected.count(QStringLiteral("barks and barks")), 3);
    const Wav before = readWav(render(m_voice, QStringLiteral("before.wav"), corrected));
    m_voice.SetPronunciationList(
        PronunciationList::read(list, QStringLiteral("language.dat"), error));
    const Wav asSpoken = readWav(render(m_voice, QStringLiteral("spoken.wav"), text));
    m_voice.SetPronunciationList(nullptr);
    const double ratio = double(asSpoken.samples.size()) / double(before.samples.size());
    // Correcting piece by piece must match the corrected text in length within 2%.
    QVERIFY2(std::abs(ratio - 1) < 0.02, qPrintable(QString::number(ratio)));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestSpeechFile)
#include "tst_speechfile.moc"
