/*
 * Gathers system facts into titled sections of label and value pairs, then renders them as plain
 * text. Facts come from QSysInfo, environment variables, files under the /proc folder, `pactl
 * info` and the callbacks in ReportSources. Every fact that cannot be found shows as "unknown" or
 * "none" rather than being left out.
 */
#include "sysinfo/SystemReport.h"

#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "program/ProgramVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

namespace
{

QString ReadSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reading stops at 1 MiB (1 << 20 bytes). A file that cannot be opened gives the empty text,
    // and every field read from it then comes out empty too.
    return QString::fromLocal8Bit(file.read(1 << 20));
}

// The value of `key: value` lines such as /proc/meminfo's and /proc/cpuinfo's.
QString Field(const QString &text, const QString &key)
{
    // The key is escaped so that its characters match literally, and \s* allows the tabs that
    // /proc/cpuinfo puts before the colon. The multiline option anchors ^ and $ at each line, so
    // the first line with that key wins. No match leaves captured(1) empty.
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(key) +
                                      QStringLiteral("\\s*:\\s*(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1).trimmed();
}

QString Mebibytes(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("unknown");
    // Integer division rounds down, so 16710053888 bytes shows as "15935 MiB".
    return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
}

// "16318412 kB" to bytes.
qint64 KilobyteField(const QString &meminfo, const QString &key)
{
    bool ok = false;
    // "16318412 kB" gives "16318412", which becomes 16710053888 bytes. A missing field is empty,
    // fails toLongLong and returns -1, which Mebibytes shows as "unknown".
    const qint64 kb = Field(meminfo, key).section(u' ', 0, 0).toLongLong(&ok);
    return ok ? kb * 1024 : -1;
}

QString OrUnknown(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("unknown") : value;
}

QString Environment(const char *name)
{
    // An unset variable and an empty one both show as "unknown".
    return OrUnknown(qEnvironmentVariable(name));
}

} // namespace

qint64 FreeBytes(const QString &folder)
{
    QFileInfo at(folder);
    // The path climbs to its parent while it does not exist. It stops at the root, or when a path
    // is its own parent, so the loop always ends. For example, an uncreated ".../parlora/wav" is
    // checked as ".../parlora".
    while (!at.exists() && !at.isRoot() && at.absoluteFilePath() != at.absolutePath())
        at = QFileInfo(at.absolutePath());
    const QStorageInfo storage(at.absoluteFilePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

SoundReport CurrentSound()
{
    SoundReport sound;
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (!pactl.isEmpty()) {
        QProcess info;
        info.start(pactl, {QStringLiteral("info")});
        // pactl gets 3 seconds. On a timeout or a non-zero exit it is killed and given another
        // second, so it is no longer running when `info` goes out of scope.
        if (info.waitForFinished(3000) && info.exitCode() == 0) {
            const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
            sound.server = Field(text, QStringLiteral("Server Name")) + u' ' +
                           Field(text, QStringLiteral("Server Version"));
        } else {
            info.kill();
            info.waitForFinished(1000);
            sound.server = QStringLiteral("no sound server answers");
        }
    } else {
        sound.server = QStringLiteral("unknown (pactl is not installed)");
    }
    // When both fields are missing, only the joining space is left. Trimming turns it into the
    // empty text, which the report later shows as "unknown".
    sound.server = sound.server.trimmed();
    const SoundOutputs outputs = ListSoundOutputs();
    sound.outputs = outputs.outputs;
    sound.defaultOutput = outputs.defaultOutput;
    return sound;
}

QList<ReportSection> BuildSystemReport(const ReportSources &sources)
{
    // Six sections are appended in a fixed order: System, Desktop session, Processor and memory,
    // Software, Sound and Parlora.
    QList<ReportSection> report;

    report.append(
        {QStringLiteral("System"),
         {{QStringLiteral("Operating system"), QSysInfo::prettyProductName()},
          {QStringLiteral("Kernel"), QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()},
          {QStringLiteral("Architecture"), QSysInfo::currentCpuArchitecture()},
          {QStringLiteral("Locale"), QLocale::system().name()}}});

    report.append({QStringLiteral("Desktop session"),
                   {{QStringLiteral("Desktop"), Environment("XDG_CURRENT_DESKTOP")},
                    {QStringLiteral("Session type"), Environment("XDG_SESSION_TYPE")},
                    {QStringLiteral("Session"), Environment("DESKTOP_SESSION")}}});

    const QString cpuinfo = ReadSmallFile(sources.procFolder + QStringLiteral("/cpuinfo"));
    const QString meminfo = ReadSmallFile(sources.procFolder + QStringLiteral("/meminfo"));
    report.append(
        {QStringLiteral("Processor and memory"),
         {{QStringLiteral("Processor"), OrUnknown(Field(cpuinfo, QStringLiteral("model name")))},
          {QStringLiteral("Logical processors"), QString::number(QThread::idealThreadCount())},
          {QStringLiteral("Memory"), Mebibytes(KilobyteField(meminfo, QStringLiteral("MemTotal")))},
          {QStringLiteral("Memory available"),
           Mebibytes(KilobyteField(meminfo, QStringLiteral("MemAvailable")))}}});

    // Counting the voices starts the engine, which tells eSpeak NG where its data is.
    const QString voices =
        sources.voiceCount ? QString::number(sources.voiceCount()) : QStringLiteral("unknown");
    // libraryInfo is read after the voice count, so that the data folder it reports has already
    // been set.
    const SpeechLibraryInfo library = SpeechEngine::libraryInfo();
    report.append({QStringLiteral("Software"),
                   {{QStringLiteral("Parlora"), ProgramVersion::Text()},
                    {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
                    {QStringLiteral("eSpeak NG"), OrUnknown(library.version)},
                    {QStringLiteral("eSpeak NG data"), OrUnknown(library.dataFolder)},
                    {QStringLiteral("Voices"), voices}}});

    // Without a sound callback the section reads "unknown", "none" and a single "Output: none"
    // line.
    const SoundReport sound = sources.sound ? sources.sound() : SoundReport{};
    ReportSection audio{
        QStringLiteral("Sound"),
        {{QStringLiteral("Sound server"), OrUnknown(sound.server)},
         {QStringLiteral("Default output"),
          sound.defaultOutput.isEmpty() ? QStringLiteral("none") : sound.defaultOutput}}};
    if (sound.outputs.isEmpty())
        audio.lines.append({QStringLiteral("Output"), QStringLiteral("none")});
    // Each output gets its own line under the same "Output" label.
    for (const QString &output : sound.outputs)
        audio.lines.append({QStringLiteral("Output"), output});
    report.append(audio);

    report.append(
        {QStringLiteral("Parlora"),
         {{QStringLiteral("Program folder"), sources.programFolder},
          {QStringLiteral("Data folder"), sources.dataFolder},
          {QStringLiteral("Distributor settings"), sources.distributorSettings},
          {QStringLiteral("Settings file"),
           sources.settingsFile + (QFileInfo::exists(sources.settingsFile)
                                       ? QString()
                                       : QStringLiteral(" (not written yet)"))},
          {QStringLiteral("Cache folder"), sources.cacheFolder},
          {QStringLiteral("Free space there"), Mebibytes(FreeBytes(sources.cacheFolder))}}});
    return report;
}

QString ReportText(const QList<ReportSection> &report)
{
    QString text = QStringLiteral("Parlora system report\n");
    for (const ReportSection &section : report) {
        text += u'\n' + section.title + u'\n';
        // Each section adds a blank line, its title, and then "  label: value" lines, for example
        // "  Architecture: x86_64".
        for (const auto &[label, value] : section.lines)
            text += QStringLiteral("  ") + label + QStringLiteral(": ") + value + u'\n';
    }
    return text;
}
