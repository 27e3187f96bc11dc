#pragma once

#include "export/SoundFormat.h"

#include <QString>

#include <atomic>
#include <optional>

// How far a copy or conversion running on another thread has come, and the wish to stop it.
struct TransferProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancel{false};

    double fraction() const
    {
        const qint64 all = total.load();
        return all > 0 ? double(done.load()) / double(all) : 0.0;
    }
};

// The format of a sound file, when it is one of ours (RF64 counts as WAV); nothing for a
// missing file or one that is no sound file.
std::optional<SoundFormat> SoundFileFormat(const QString &path);

// Copies `source` byte for byte over `target`. False, with the reason, on a failure or when
// cancelled; `target` may then hold a part.
bool CopySoundFile(const QString &source, const QString &target, TransferProgress &progress,
                   QString *error);
// Reads a sound file and writes its speech (mixed to mono) into `target` in `format`.
bool ConvertSoundFile(const QString &source, const QString &target, SoundFormat format,
                      TransferProgress &progress, QString *error);
