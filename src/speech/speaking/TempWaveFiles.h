#pragma once

#include <QString>
#include <QtGlobal>

class SpeechControl;

// The temporary WAV files that `Voice2` renders every speak into, so that an export is a
// plain copy. They live in a folder of the program's own in the user's cache, never in the
// program folder (often read-only, and it may hold the user's own files).

// <cache>/Parlora/Parlora, the application's cache folder, also where the application name
// has not been set (tests, tools).
QString TempWaveFolder();
// The folder's "temp.<number>.wav".
QString TempWaveFileName(qint32 number);
// "temp." + a number from 0 to 9999 without leading zeros + ".wav", letter case included.
bool IsTempWaveFileName(const QString &fileName);

// A pseudo-random whole number from low to high, the generator reseeded from the seconds
// since midnight on every call.
qint32 RandomInRange(qint32 low, qint32 high);
// The same with a given seed.
qint32 RandomInRange(qint32 low, qint32 high, quint32 seed);
// r * (high - low) + low for 0 <= r < 1 (r outside taken as the nearest value inside),
// rounded to the nearest integer, halves to even.
qint32 ScaleToRange(double r, qint32 low, qint32 high);

// Draws a new `tempWaveNumber` and points `voice2` at its file, creating the folder. Errors
// are ignored; returns the path.
QString SetSecondVoiceControlFilename(SpeechControl &voice2, qint32 &tempWaveNumber);

// Deletes the plain files of TempWaveFolder() named like temporary files; nothing else, and
// a file that cannot be deleted stays. Returns how many went.
int DeleteAllWaveFiles();
int DeleteTempWaveFiles(const QString &folder);
