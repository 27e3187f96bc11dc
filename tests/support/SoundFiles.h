#pragma once

#include "export/SoundFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Sound files and folders as the export tests make and look at them.
namespace SoundFiles
{
// `seconds` of a tone at 22050 Hz, mono, as the engine would render speech.
void WriteTone(const QString &path, double seconds, SoundFormat format = SoundFormat::Wav);
// The length of a sound file, counted by reading it; -1 when it is none.
double Seconds(const QString &path);
// Its root mean square level, 0 to 1.
double Level(const QString &path);

// Its samples (of a mono file), and its rate.
std::vector<int16_t> Samples(const QString &path, int *rate = nullptr);

QByteArray Content(const QString &path);
void WriteContent(const QString &path, const QByteArray &content);
// Every file of the folder, hidden ones too, by name.
QStringList FilesIn(const QString &folder);
} // namespace SoundFiles
