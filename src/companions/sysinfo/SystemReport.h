#pragma once

#include <functional>
#include <QList>
#include <QPair>
#include <QString>

// What a bug report needs to know about this machine and Parlora on it, in English for
// whoever reads the report.
struct ReportSection {
    QString title;
    QList<QPair<QString, QString>> lines;
};

struct SoundReport {
    QString server;        // name and version, or why it is not known
    QStringList outputs;   // descriptions of the output devices
    QString defaultOutput; // the default one's description, empty for none
};

// Where the report's facts come from; tests hand in their own.
struct ReportSources {
    QString programFolder;
    QString dataFolder;
    QString distributorSettings; // the shareware.ini in use
    QString settingsFile;
    QString cacheFolder;
    std::function<int()> voiceCount;
    std::function<SoundReport()> sound;
    QString procFolder = QStringLiteral("/proc");
};

QList<ReportSection> BuildSystemReport(const ReportSources &sources);
QString ReportText(const QList<ReportSection> &report);

// The sound server as `pactl info` names it, and the outputs it lists.
SoundReport CurrentSound();
// Bytes free where `folder` is, or of its nearest existing parent; -1 when unknown.
qint64 FreeBytes(const QString &folder);
