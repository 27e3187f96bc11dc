/*
 * Builds the private folders a test program runs in. The constructor points the XDG config, cache
 * and data variables at three temporary folders. It then fills a fourth, the program folder, with
 * copies of the built resources, shareware.ini and manual pages. The remaining methods locate or
 * write files there and empty the native settings store.
 */
#include "TestEnvironment.h"

#include "settings/NativeSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment()
{
    // Set in the process environment, so everything in this process that later resolves these XDG
    // variables lands in the temporary folders.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());

    const QString built = QStringLiteral(PARLORA_RUNTIME_DIR);
    QDir().mkpath(resourcesFolder());
    // Copies only the files directly inside resources, while the manual below is copied with its
    // subfolders.
    QDirIterator it(built + QStringLiteral("/resources"), QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        // The copy results are not checked, so a file that fails to copy simply goes missing.
        QFile::copy(file, resourcesFolder() + u'/' + QFileInfo(file).fileName());
    }
    QFile::copy(built + QStringLiteral("/shareware.ini"),
                programFolder() + QStringLiteral("/shareware.ini"));
    // The manual's pages that the program shows itself.
    QDirIterator manual(built + QStringLiteral("/manual"), QDir::Files,
                        QDirIterator::Subdirectories);
    while (manual.hasNext()) {
        const QString file = manual.next();
        // Keeps the part after the build folder: built/manual/de/a.html becomes <program
        // folder>/manual/de/a.html.
        const QString copy = programFolder() + file.mid(built.size());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        QFile::copy(file, copy);
    }
}

QString TestEnvironment::configFile() const
{
    return m_config.path() + QStringLiteral("/Parlora/Parlora.conf");
}

void TestEnvironment::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString path = m_program.path() + u'/' + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A file that cannot be opened is skipped without any report.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

void TestEnvironment::clearSettings() const
{
    // A fresh NativeSettings finds the store through the XDG config folder that the constructor
    // set.
    NativeSettings().deleteAll();
}
