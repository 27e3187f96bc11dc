/*
 * Guesses an export's output size from its character count, and the time left from the time
 * elapsed and the fraction done.
 */
#include "export/ExportProgress.h"

#include <algorithm>

namespace
{

constexpr double kSamplesPerCharacter = 1230.0;
constexpr double kNormalSpeed = 175.0;
constexpr double kSampleRate = 22050.0;

double bytesPerSecond(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Wav:
        return kSampleRate * 2;
    case SoundFormat::Mp3:
        return 48000.0 / 8;
    case SoundFormat::OggVorbis:
        return 54000.0 / 8;
    case SoundFormat::Opus:
        return 32000.0 / 8;
    case SoundFormat::Flac:
        return kSampleRate * 2 * 0.55;
    }
    return kSampleRate * 2;
}

} // namespace

double EstimatedFileBytes(qsizetype characters, qint32 speed, SoundFormat format)
{
    // Characters and speeds below 1 count as 1. Example: 1000 characters at 350 words a minute
    // give 1000 × 1230 / 22050 × 175 / 350 ≈ 27.9 seconds, 1,230,000 bytes of WAV.
    const double seconds = double(std::max<qsizetype>(characters, 1)) * kSamplesPerCharacter /
                           kSampleRate * kNormalSpeed / double(std::max(speed, 1));
    return seconds * bytesPerSecond(format);
}

double CopyCost()
{
    return 0.03;
}

double ConversionCost(SoundFormat format)
{
    // Measured on the same speech: the encoders against eSpeak NG's synthesis.
    switch (format) {
    case SoundFormat::Wav:
        return 0.1;
    case SoundFormat::Mp3:
        return 8.0;
    case SoundFormat::OggVorbis:
        return 6.0;
    case SoundFormat::Opus:
        return 10.0;
    case SoundFormat::Flac:
        return 0.6;
    }
    return 1.0;
}

std::optional<qint64> TimeLeftMs(qint64 elapsedMs, double fraction)
{
    if (elapsedMs < 500 || fraction < 0.01)
        return std::nullopt;
    fraction = std::min(fraction, 1.0);
    // Example: 2000 ms elapsed with a quarter done leaves 2000 × 0.75 / 0.25 = 6000 ms; a fraction
    // above 1 counts as 1 and leaves 0.
    return qint64(double(elapsedMs) * (1.0 - fraction) / fraction + 0.5);
}
