/*
 * Writes an export beside its target under a hidden, random name and renames it over the target in
 * commit(). Otherwise discard() and the destructor remove it; an empty m_path means no partial
 * file is held.
 */
#include "export/PartialFile.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

PartialFile::~PartialFile()
{
    discard();
}

bool PartialFile::create(const QString &target, const QString &extension, QString *error)
{
    discard();
    QFileInfo info(target);
    // A link stays a link: the file it points to is replaced.
    if (info.isSymLink())
        info.setFile(info.symLinkTarget());
    m_target = info.absoluteFilePath();
    // A pipe, a device or a read-only file keeps its place: a rename would replace it.
    if (const QString refusal = RegularFile::ReplaceRefusal(m_target); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    const QString folder = info.absolutePath();
    // Names take the form ".target-xxxxxxxx.extension" with 8 random hex digits. O_EXCL never
    // reuses an existing file, so a name that is already taken gets another try, up to 100 in all,
    // while any other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2-%3.%4")
                                 .arg(folder, info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))
                                 .arg(extension);
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_path = name;
            return true;
        }
        if (errno != EEXIST) {
            if (error)
                *error = systemError(errno);
            return false;
        }
    }
    if (error)
        *error = systemError(EEXIST);
    return false;
}

bool PartialFile::commit(QString *error)
{
    // Nothing was created: false, with `error` left as it was.
    if (m_path.isEmpty())
        return false;
    // The target may have changed while the file was written.
    if (const QString refusal = RegularFile::ReplaceRefusal(m_target); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(m_target);
    struct stat old;
    // An existing regular target lends its permission bits to the new file; otherwise the file
    // keeps the mode it was created with. A failing chmod is not reported.
    if (::stat(to.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(from.constData(), old.st_mode & 07777);
    if (::rename(from.constData(), to.constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    // Cleared so that discard() and the destructor no longer remove what is now the target.
    m_path.clear();
    return true;
}

void PartialFile::discard()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}
