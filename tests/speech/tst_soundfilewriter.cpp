// Sound files in every export format: what libsndfile reads back, the switch to RF64 past
// 4 GiB, and failures of the disk.
#include "export/SoundFileTransfer.h"
#include "export/SoundFileWriter.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// The rate every writer here is given; only the Opus row expects another rate back, 24000, from
// the file.
constexpr int kRate = 22050;

// A mono sine at 0.06 radians a sample with peak 8000, well inside int16: a period of about 105
// samples, near 210 Hz at 22050.
std::vector<int16_t> tone(qint64 samples)
{
    std::vector<int16_t> out(static_cast<size_t>(samples));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(8000 * std::sin(double(i) * 0.06));
    return out;
}

// Left all zero, with opened false, when libsndfile cannot open the file.
struct ReadBack {
    bool opened = false;
    int format = 0;
    int rate = 0;
    int channels = 0;
    qint64 frames = 0;
};

// `count`: the frames counted by reading, for containers that cannot tell their length.
ReadBack readBack(const QString &path, bool count = true)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // Counting starts at zero and sums what is read; otherwise the header's frame count is taken
    // as it stands.
    qint64 frames = count ? 0 : info.frames;
    std::vector<short> buffer(4096);
    for (sf_count_t n; count && (n = sf_readf_short(file, buffer.data(), 4096)) > 0;)
        frames += n;
    sf_close(file);
    return {true, info.format, info.samplerate, info.channels, frames};
}

// An empty array when the file will not open, so the byte comparisons fail instead of reading
// nothing.
QByteArray head(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

} // namespace

// Lets SoundFormat be a QTest column and be fetched with QFETCH.
Q_DECLARE_METATYPE(SoundFormat)

class TestSoundFileWriter : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void eachFormatReadsBackAsWritten_data()
    {
        QTest::addColumn<SoundFormat>("format");
        QTest::addColumn<int>("container");
        QTest::addColumn<int>("rate");
        // A plain RIFF WAVE below 4 GiB with the plain PCM format chunk, which every reader
        // knows.
        QTest::newRow("wav") << SoundFormat::Wav << int(SF_FORMAT_WAV) << kRate;
        QTest::newRow("mp3") << SoundFormat::Mp3 << int(SF_FORMAT_MPEG) << kRate;
        QTest::newRow("ogg") << SoundFormat::OggVorbis << int(SF_FORMAT_OGG) << kRate;
        // The writer is given 22050 but the file reads back at 24000; the length check divides by
        // the rate read, so it still expects three seconds.
        QTest::newRow("opus, resampled") << SoundFormat::Opus << int(SF_FORMAT_OGG) << 24000;
        QTest::newRow("flac") << SoundFormat::Flac << int(SF_FORMAT_FLAC) << kRate;
    }
    void eachFormatReadsBackAsWritten()
    {
        QFETCH(SoundFormat, format);
        QFETCH(int, container);
        QFETCH(int, rate);
        const QString path = m_dir.filePath(QStringLiteral("speech.") +
                                            QLatin1String(SoundFormatInfo(format).extension));
        // Three seconds: 66150 samples.
        const auto samples = tone(3 * kRate);
        SoundFileWriter writer(kRate, format);
        QVERIFY2(writer.open(path), qPrintable(writer.errorString()));
        // Written in the uneven pieces the engine hands over.
        for (size_t at = 0; at < samples.size(); at += 1000)
            QVERIFY(writer.write(samples.data() + at,
                                 qint64(std::min<size_t>(1000, samples.size() - at))));
        QVERIFY(writer.flush());
        QVERIFY(writer.finish());

        const ReadBack file = readBack(path);
        QVERIFY(file.opened);
        // The mask keeps the container and drops the sample encoding, so MP3 or Vorbis inside
        // their containers compare by container alone.
        QCOMPARE(file.format & SF_FORMAT_TYPEMASK, container);
        QCOMPARE(file.channels, 1);
        QCOMPARE(file.rate, rate);
        // Three seconds, give or take the encoders' padding.
        const double seconds = double(file.frames) / rate;
        // For example, 66150 frames at 22050 is 3.0 seconds; the margin takes in encoder padding.
        QVERIFY2(std::abs(seconds - 3.0) < 0.1, qPrintable(QString::number(seconds)));
        QCOMPARE(SoundFileFormat(path), std::optional<SoundFormat>(format));
        if (format == SoundFormat::Wav) {
            QCOMPARE(head(path, 4), QByteArray("RIFF"));
            // Bytes 12 to 21 of a plain WAV: the "fmt " id, a chunk size of 16 in little-endian,
            // and format tag 1, which is PCM.
            QCOMPARE(head(path, 22).mid(12), QByteArray("fmt \x10\0\0\0\x01\0", 10));
        }
    }

    void wavHeaderFollowsEachFlush()
    {
        const QString path = m_dir.filePath(QStringLiteral("growing.wav"));
        SoundFileWriter writer(kRate);
        QVERIFY(writer.open(path));
        // Straight after open, the file already reads as a valid WAV holding zero frames.
        const ReadBack empty = readBack(path);
        QVERIFY(empty.opened);
        QCOMPARE(empty.frames, qint64(0));
        const auto samples = tone(kRate);
        QVERIFY(writer.write(samples.data(), kRate));
        QVERIFY(writer.flush());
        // Read while the writer still has it open.
        QCOMPARE(readBack(path).frames, qint64(kRate));
        QCOMPARE(head(path, 4), QByteArray("RIFF"));
        QVERIFY(writer.write(samples.data(), kRate));
        QVERIFY(writer.finish());
        // Both seconds after finish: 44100 frames.
        QCOMPARE(readBack(path).frames, qint64(2 * kRate));
    }

    // 4 GiB of silence as holes: the switch is libsndfile's own, at its real size.
    void wavPastFourGiBIsRf64()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.wav"));
        SoundFileWriter writer(kRate);
        writer.setSparseForTesting(true);
        QVERIFY(writer.open(path));
        // 4 GiB at two bytes a sample is 2^31 samples.
        const qint64 fourGiBSamples = (qint64(1) << 32) / 2;
        // 2^22 samples a write, so 512 writes reach 2^31 exactly and the loop stops there.
        const std::vector<int16_t> silence(size_t(1) << 22);
        qint64 written = 0;
        while (written < fourGiBSamples) {
            QVERIFY(writer.write(silence.data(), qint64(silence.size())));
            written += qint64(silence.size());
        }
        const auto samples = tone(kRate);
        QVERIFY(writer.write(samples.data(), kRate));
        QVERIFY2(writer.finish(), qPrintable(writer.errorString()));

        QCOMPARE(head(path, 4), QByteArray("RF64"));
        // Reading 2^31 frames one by one would be slow; the header's count is trusted instead.
        const ReadBack file = readBack(path, false);
        QVERIFY(file.opened);
        QCOMPARE(file.format & SF_FORMAT_TYPEMASK, int(SF_FORMAT_RF64));
        QCOMPARE(file.frames, written + kRate);
        // The speech at the very end is there, past the old limit.
        SF_INFO info{};
        SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY(f);
        // Frame 2^31 lies past what the 32-bit sizes of a plain RIFF WAV can reach.
        QCOMPARE(sf_seek(f, written, SEEK_SET), written);
        std::vector<short> back(static_cast<size_t>(kRate));
        QCOMPARE(sf_readf_short(f, back.data(), kRate), sf_count_t(kRate));
        sf_close(f);
        QCOMPARE(back, std::vector<short>(samples.begin(), samples.end()));
        // Removed at once, not left to the temporary folder's removal at the end of the run.
        QFile::remove(path);
    }

    void fullDiskFails_data()
    {
        QTest::addColumn<SoundFormat>("format");
        // One row per export format, named by its extension.
        for (const SoundFormatEntry &entry : SoundFormats())
            QTest::newRow(entry.extension) << entry.format;
    }
    void fullDiskFails()
    {
        QFETCH(SoundFormat, format);
        const QString path = m_dir.filePath(QStringLiteral("full"));
        // Twenty seconds, 882000 bytes a write, far over the 16 KiB limit.
        const auto samples = tone(20 * kRate);
        bool ok = true;
        QString error;
        {
            // The block ends the writer and the limit before the checks below.
            const FileSizeLimit limit(16 * 1024);
            SoundFileWriter writer(kRate, format);
            QVERIFY(writer.open(path));
            for (int i = 0; i < 10 && ok; ++i)
                ok = writer.write(samples.data(), qint64(samples.size())) && writer.flush();
            // finish runs even after a failed write, and the earlier failure is kept in ok.
            ok = writer.finish() && ok;
            error = writer.errorString();
        }
        QVERIFY(!ok);
        // The system's own message for EFBIG, decoded in the local 8-bit encoding.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    }

    void folderThatIsAFileFails()
    {
        QFile plain(m_dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        SoundFileWriter writer(kRate, SoundFormat::Mp3);
        // A path under a plain file, so no folder can be made there.
        QVERIFY(!writer.open(plain.fileName() + QStringLiteral("/speech.mp3")));
        QCOMPARE(writer.errorString(), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        QVERIFY(!writer.isOpen());
    }

    // A file that keeps a reserve free on its disk ends with what it holds once the disk fills
    // past it, and says why; the free space is looked at before the first samples and then
    // after every megabyte, not at each write.
    void aReserveEndsTheFileBeforeTheDiskIsFull()
    {
        const QString path = m_dir.filePath(QStringLiteral("reserve.wav"));
        SoundFileWriter writer(kRate);
        qint64 free = qint64(5) << 20;
        int looks = 0;
        // Counts each look at the free space and reports whatever free holds at that moment.
        writer.setSpaceReserve(qint64(4) << 20, [&] {
            ++looks;
            return free;
        });
        QVERIFY(writer.open(path));
        const auto second = tone(kRate);
        // Twenty seconds is 882000 bytes, under a megabyte, so only the look before the first
        // samples happens.
        for (int i = 0; i < 20; ++i)
            QVERIFY(writer.write(second.data(), kRate));
        QCOMPARE(looks, 1);
        free = qint64(3) << 20; // another program fills the disk
        int written = 20;
        while (writer.write(second.data(), kRate))
            ++written;
        // Each second is 44100 bytes and 1048576 / 44100 is about 23.8, so within 24 more writes a
        // look sees 3 MiB free, below the 4 MiB reserve.
        QVERIFY2(written <= 20 + 24, qPrintable(QString::number(written)));
        QVERIFY(writer.failed());
        QVERIFY2(writer.errorString().contains(QStringLiteral("4 MB")),
                 qPrintable(writer.errorString()));
        writer.finish();
        // The write that failed adds nothing, so the file holds exactly the seconds that
        // succeeded.
        QCOMPARE(readBack(path).frames, qint64(written) * kRate);

        // The file system's own count: a reserve beyond the whole disk takes nothing.
        SoundFileWriter full(kRate);
        // A reserve of 2^62 bytes with no callback, so the file system's free space is used, and
        // the first write already fails.
        full.setSpaceReserve(qint64(1) << 62);
        QVERIFY(full.open(path));
        QVERIFY(!full.write(second.data(), kRate));
        QVERIFY(full.failed());
        full.finish();
        QCOMPARE(readBack(path).frames, qint64(0));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSoundFileWriter)
#include "tst_soundfilewriter.moc"
