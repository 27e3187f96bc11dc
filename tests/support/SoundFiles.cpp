/*
 * Writes and reads back sound files for the export tests. A tone goes out through the program's
 * SoundFileWriter, and lengths, levels and samples come back through libsndfile, a separate
 * library. Seconds and Level share readAll, which decodes every frame once as floats and keeps the
 * frame count, the rate and the sum of squares. Samples reads 16-bit values directly, and the
 * remaining helpers move whole files' bytes and list folders through Qt.
 */
#include "SoundFiles.h"

#include "export/SoundFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace
{

struct Reading {
    // Stays -1 only when the file could not be opened, which Seconds passes on as -1.
    qint64 frames = -1;
    int rate = 0;
    double sumOfSquares = 0;
};

Reading readAll(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    // Frames start at 0 once the file is open, so a readable file with no audio gives 0 seconds
    // rather than -1.
    Reading r{0, info.samplerate, 0};
    // Holds 4096 frames of all channels interleaved, which is why the inner loop runs over n *
    // channels floats.
    std::vector<float> buffer(size_t(4096) * size_t(info.channels));
    for (sf_count_t n; (n = sf_readf_float(file, buffer.data(), 4096)) > 0;) {
        for (sf_count_t i = 0; i < n * info.channels; ++i)
            r.sumOfSquares += double(buffer[size_t(i)]) * buffer[size_t(i)];
        r.frames += n;
    }
    sf_close(file);
    return r;
}

} // namespace

void SoundFiles::WriteTone(const QString &path, double seconds, SoundFormat format)
{
    // The fraction is dropped: 1.5 seconds gives 1.5 * 22050 = 33075 samples.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(6000 * std::sin(double(i) * 0.05));
    SoundFileWriter writer(22050, format);
    // A failing QVERIFY returns only from WriteTone, so the calling test carries on unless it
    // checks for the failure.
    QVERIFY2(writer.open(path), qPrintable(writer.errorString()));
    QVERIFY(writer.write(samples.data(), qint64(samples.size())));
    QVERIFY(writer.finish());
}

double SoundFiles::Seconds(const QString &path)
{
    const Reading r = readAll(path);
    return r.frames < 0 ? -1 : double(r.frames) / r.rate;
}

double SoundFiles::Level(const QString &path)
{
    const Reading r = readAll(path);
    // Divides by frames, not samples, which gives the per-sample level only for mono files.
    return r.frames > 0 ? std::sqrt(r.sumOfSquares / double(r.frames)) : 0.0;
}

std::vector<int16_t> SoundFiles::Samples(const QString &path, int *rate)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return {};
    if (rate)
        *rate = info.samplerate;
    // Sized from the header's frame count, then cut to what sf_read_short actually returned, so a
    // short read leaves no zero tail.
    std::vector<int16_t> samples(size_t(info.frames) * size_t(info.channels));
    samples.resize(size_t(sf_read_short(file, samples.data(), sf_count_t(samples.size()))));
    sf_close(file);
    return samples;
}

QByteArray SoundFiles::Content(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SoundFiles::WriteContent(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A partial write fails here even when the open succeeded.
    QCOMPARE(file.write(content), qint64(content.size()));
}

QStringList SoundFiles::FilesIn(const QString &folder)
{
    // QDir::Files leaves out folders and the . and .. entries; QDir::Hidden adds dot files to the
    // list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
