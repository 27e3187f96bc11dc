#include "speaking/TempWaveFiles.h"

#include "engine/SpeechControl.h"

#include <cmath>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>
#include <random>

namespace
{

constexpr qint32 kLowestNumber = 0;
constexpr qint32 kHighestNumber = 9999;

// 53 random bits, so that r < 1 holds exactly.
double unitDraw(std::mt19937 &generator)
{
    const quint32 a = generator() >> 5;
    const quint32 b = generator() >> 6;
    return (double(a) * 67108864.0 + double(b)) / 9007199254740992.0;
}

} // namespace

QString TempWaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Parlora/Parlora");
}

QString TempWaveFileName(qint32 number)
{
    return TempWaveFolder() + QStringLiteral("/temp.") + QString::number(number) +
           QStringLiteral(".wav");
}

bool IsTempWaveFileName(const QString &fileName)
{
    // "temp.wav" has both ends but they overlap.
    if (fileName.size() < 10 || !fileName.startsWith(QLatin1String("temp.")) ||
        !fileName.endsWith(QLatin1String(".wav")))
        return false;
    const QStringView digits = QStringView(fileName).sliced(5, fileName.size() - 9);
    if (digits.isEmpty() || digits.size() > 4 || (digits.size() > 1 && digits.front() == u'0'))
        return false;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

qint32 ScaleToRange(double r, qint32 low, qint32 high)
{
    // Outside [0, 1) the result could leave the range, and the 32-bit type with it.
    if (!(r >= 0.0))
        r = 0.0;
    if (r >= 1.0)
        r = std::nextafter(1.0, 0.0);
    const double x = r * (double(high) - double(low)) + double(low);
    const double below = std::floor(x);
    const double fraction = x - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    return qint32(rounded);
}

qint32 RandomInRange(qint32 low, qint32 high, quint32 seed)
{
    std::mt19937 generator(seed);
    return ScaleToRange(unitDraw(generator), low, high);
}

qint32 RandomInRange(qint32 low, qint32 high)
{
    const auto seconds = quint32(QTime::currentTime().msecsSinceStartOfDay() / 1000);
    return RandomInRange(low, high, seconds);
}

QString SetSecondVoiceControlFilename(SpeechControl &voice2, qint32 &tempWaveNumber)
{
    tempWaveNumber = RandomInRange(kLowestNumber, kHighestNumber);
    QDir().mkpath(TempWaveFolder());
    const QString path = TempWaveFileName(tempWaveNumber);
    voice2.SetOutputFile(path);
    return path;
}

int DeleteTempWaveFiles(const QString &folder)
{
    int deleted = 0;
    // Links are left alone: only files of our own making go.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile() || info.isSymLink() || !IsTempWaveFileName(info.fileName()))
            continue;
        if (QFile::remove(info.filePath()))
            ++deleted;
    }
    return deleted;
}

int DeleteAllWaveFiles()
{
    return DeleteTempWaveFiles(TempWaveFolder());
}
