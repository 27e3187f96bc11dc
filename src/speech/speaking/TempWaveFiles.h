#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The temporary WAV files that `Voice2` renders every speak into, so that an export is a
// plain copy. They live in the user's cache, never in the program folder (often read-only, and
// it may hold the user's own files), in a folder for each running copy of the program, so that
// copies never touch each other's files.

// <cache>/Parlora/Parlora, the application's cache folder, also where the application name
// has not been set (tests, tools). It holds a folder "copy-<letters>" for each copy.
QString TempWaveFolder();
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

// What the temporary rendering leaves free on the disk of `folder`: 1 GiB, or a twentieth of
// a disk smaller than 20 GiB. A rendering that would take more ends there.
qint64 TempWaveReserve(const QString &folder);

// The temporary files of one running copy: a folder of its own in `root`, made at its first
// use and locked for as long as this object lives (the system lets go of the lock however the
// copy ends). Other copies leave a locked folder alone and delete one whose copy has ended.
class TempWaveStore
{
public:
    explicit TempWaveStore(QString root = TempWaveFolder());
    // An empty folder goes with the lock; one with files stays for the next start to delete.
    ~TempWaveStore();
    TempWaveStore(const TempWaveStore &) = delete;
    TempWaveStore &operator=(const TempWaveStore &) = delete;

    // This copy's folder, made and locked at the first call; empty when it cannot be made.
    QString folder();
    // Its "temp.<number>.wav" (in the root when the folder cannot be made).
    QString fileName(qint32 number);
    // Creates a new, empty file that was not there: numbered `number`, or where that name is
    // taken the next free number (9999 is followed by 0). Nothing when none can be created.
    std::optional<qint32> create(qint32 number);
    // Deletes this copy's temporary files, the folders of copies no longer running and the
    // temporary files that older versions kept in the root itself; nothing else, and a file
    // that cannot be deleted stays. Returns how many files went.
    int deleteFiles();

private:
    QString m_root;
    QString m_folder;
    int m_lock = -1;
};
