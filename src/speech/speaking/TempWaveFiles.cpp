#include "speaking/TempWaveFiles.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTime>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace
{

constexpr qint32 kNumbers = 10000;
constexpr qint64 kMostReserve = qint64(1) << 30;
// A copy's folder is made under a name the others pass over until its lock is held.
const QString kCopyPrefix = QStringLiteral("copy-");
const QString kPendingPrefix = QStringLiteral(".new-");
const QString kLockName = QStringLiteral("lock");

// 53 random bits, so that r < 1 holds exactly.
double unitDraw(std::mt19937 &generator)
{
    const quint32 a = generator() >> 5;
    const quint32 b = generator() >> 6;
    return (double(a) * 67108864.0 + double(b)) / 9007199254740992.0;
}

// Deletes the plain files named like temporary files in `folder`; links and everything else
// are left alone.
int deleteTempFilesIn(const QString &folder)
{
    int deleted = 0;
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

// The folder of a copy that has ended (its lock can be taken, or it has none): its temporary
// files, the lock and the folder, if nothing else is in it.
int deleteEndedCopy(const QString &folder)
{
    const QByteArray lockPath = QFile::encodeName(folder + u'/' + kLockName);
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0 && errno != ENOENT)
        return 0;
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock); // still running
        return 0;
    }
    // A folder that is being made has no lock yet, and no files either: only an empty one goes.
    const bool pending = QFileInfo(folder).fileName().startsWith(kPendingPrefix);
    const int deleted = pending ? 0 : deleteTempFilesIn(folder);
    if (lock >= 0)
        ::unlink(lockPath.constData());
    QDir().rmdir(folder);
    if (lock >= 0)
        ::close(lock);
    return deleted;
}

} // namespace

QString TempWaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Parlora/Parlora");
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

qint64 TempWaveReserve(const QString &folder)
{
    const qint64 total = QStorageInfo(folder).bytesTotal();
    return total > 0 ? std::min(kMostReserve, total / 20) : kMostReserve;
}

TempWaveStore::TempWaveStore(QString root) : m_root(std::move(root)) {}

TempWaveStore::~TempWaveStore()
{
    if (m_lock < 0)
        return;
    // Unlinked while still locked, so that no other copy takes it for one that has ended.
    if (QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                 QDir::NoDotAndDotDot) == QStringList{kLockName}) {
        QFile::remove(m_folder + u'/' + kLockName);
        QDir().rmdir(m_folder);
    }
    ::close(m_lock);
}

QString TempWaveStore::folder()
{
    if (m_lock >= 0)
        return m_folder;
    QDir().mkpath(m_root);
    // Made under a pending name, locked, then renamed: another copy never sees this copy's
    // folder without its lock held.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray pending = QFile::encodeName(m_root + u'/' + kPendingPrefix) + "XXXXXX";
        if (!::mkdtemp(pending.data()))
            return {};
        const QByteArray lockPath = pending + '/' + QFile::encodeName(kLockName);
        const int lock =
            ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            ::rmdir(pending.constData()); // another copy cleared it away meanwhile
            continue;
        }
        const QString pendingName = QFile::decodeName(pending);
        const QString final =
            m_root + u'/' + kCopyPrefix + pendingName.sliced(pendingName.size() - 6);
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
            ::rename(pending.constData(), QFile::encodeName(final).constData()) != 0) {
            ::unlink(lockPath.constData());
            ::rmdir(pending.constData());
            ::close(lock);
            continue;
        }
        m_lock = lock;
        m_folder = final;
        return m_folder;
    }
    return {};
}

QString TempWaveStore::fileName(qint32 number)
{
    const QString own = folder();
    return (own.isEmpty() ? m_root : own) + QStringLiteral("/temp.") + QString::number(number) +
           QStringLiteral(".wav");
}

std::optional<qint32> TempWaveStore::create(qint32 number)
{
    if (folder().isEmpty())
        return std::nullopt;
    for (qint32 k = 0; k < kNumbers; ++k) {
        const qint32 candidate = ((number + k) % kNumbers + kNumbers) % kNumbers;
        QFile file(fileName(candidate));
        // O_EXCL: never a file that is there, nor a link planted under the name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (file.exists() || QFileInfo(file.fileName()).isSymLink())
            continue;
        return std::nullopt; // the folder itself refuses
    }
    return std::nullopt;
}

int TempWaveStore::deleteFiles()
{
    int deleted = 0;
    if (m_lock >= 0)
        deleted += deleteTempFilesIn(m_folder);
    // Where older versions kept them, shared by every copy.
    deleted += deleteTempFilesIn(m_root);
    QDirIterator it(m_root, {kCopyPrefix + u'*', kPendingPrefix + u'*'},
                    QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || info.filePath() == m_folder)
            continue;
        deleted += deleteEndedCopy(info.filePath());
    }
    return deleted;
}
