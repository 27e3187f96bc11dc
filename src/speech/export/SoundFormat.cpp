/*
 * Keeps one table of the export formats, each with its language key and extension, and answers
 * lookups over it by format or by extension. ChosenSoundFormat lets a path's own extension
 * override the entry picked in the dialog, so the file's suffix decides its format.
 */
#include "export/SoundFormat.h"

#include <QFileInfo>

namespace
{

const SoundFormatEntry kFormats[] = {
    {SoundFormat::Wav, "Wavefiles", "wav"},      {SoundFormat::Mp3, "Mp3files", "mp3"},
    {SoundFormat::OggVorbis, "Oggfiles", "ogg"}, {SoundFormat::Opus, "Opusfiles", "opus"},
    {SoundFormat::Flac, "Flacfiles", "flac"},
};

} // namespace

std::span<const SoundFormatEntry> SoundFormats()
{
    return kFormats;
}

const SoundFormatEntry &SoundFormatInfo(SoundFormat format)
{
    for (const SoundFormatEntry &entry : kFormats) {
        if (entry.format == format)
            return entry;
    }
    // A format with no entry falls back to the first one, WAV, so callers always get an entry
    // back.
    return kFormats[0];
}

std::optional<SoundFormat> SoundFormatForExtension(QStringView extension)
{
    if (extension.compare(u"oga", Qt::CaseInsensitive) == 0)
        return SoundFormat::OggVorbis;
    for (const SoundFormatEntry &entry : kFormats) {
        if (extension.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.format;
    }
    return std::nullopt;
}

SoundFormat ChosenSoundFormat(const QString &path, SoundFormat chosenEntry)
{
    return SoundFormatForExtension(QFileInfo(path).suffix()).value_or(chosenEntry);
}
