/*
 * Works out where the program's files live. Every path is cleaned on the way in. installedPlacesOf
 * recognises an installed program folder by its trailing program directory and derives the data
 * and distributor folders from the prefix. data() and distributorFile() check the program folder
 * on each call before falling back to those places.
 */
#include "program/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
// Below the install prefix; the install rules in CMake use the same.
const QString kProgramDir = QStringLiteral(PARLORA_PROGRAM_DIR);
const QString kDataDir = QStringLiteral(PARLORA_DATA_DIR);
const QString kDistributorDir = QStringLiteral(PARLORA_DISTRIBUTOR_DIR);
} // namespace

// cleanPath drops a trailing separator and folds "." and "..".
ProgramFolder::ProgramFolder(const QString &path) : m_path(QDir::cleanPath(path)) {}

ProgramFolder::ProgramFolder(const QString &path, const InstalledPlaces &installed)
    : m_path(QDir::cleanPath(path)), m_installed(installed)
{
}

ProgramFolder ProgramFolder::ofExecutable()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // canonicalFilePath is empty when resolution fails, and then Qt's unresolved folder is used.
    const QString path =
        exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).absolutePath();
    return ProgramFolder(path, installedPlacesOf(path));
}

ProgramFolder::InstalledPlaces ProgramFolder::installedPlacesOf(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    // With a program directory of "lib/parlora", "/usr/lib/parlora" gives the prefix "/usr". A
    // folder with any other ending has no installed places.
    if (!folder.endsWith(u'/' + kProgramDir))
        return {};
    const QString prefix = folder.chopped(kProgramDir.size() + 1);
    // As GNU's directory conventions have it, the prefix /usr keeps its settings in /etc.
    const QString etc = QFileInfo(prefix).fileName() == u"usr"
                            ? QFileInfo(prefix).path() + QStringLiteral("/etc")
                            : prefix + QStringLiteral("/etc");
    return {prefix + u'/' + kDataDir, QDir::cleanPath(etc + u'/' + kDistributorDir)};
}

QString ProgramFolder::data() const
{
    // A resources/ folder beside the program, as in a build tree, wins over the installed data.
    if (m_installed.data.isEmpty() || QFileInfo(m_path + QStringLiteral("/resources")).isDir())
        return m_path;
    return m_installed.data;
}

QString ProgramFolder::distributorFile(const QString &inProgramFolder) const
{
    const QString own = m_path + u'/' + inProgramFolder;
    if (m_installed.distributor.isEmpty() || QFileInfo::exists(own))
        return own;
    // Only the file name is kept: "resources/reseller.ini" becomes "<distributor>/reseller.ini".
    return m_installed.distributor + u'/' + QFileInfo(inProgramFolder).fileName();
}
