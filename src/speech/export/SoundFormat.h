#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// The kinds of sound file the speech can be kept in.
enum class SoundFormat { Wav, Mp3, OggVorbis, Opus, Flac };

// One entry of the export dialog's filter: the language key of its name and its extension.
struct SoundFormatEntry {
    SoundFormat format;
    const char *languageKey;
    const char *extension; // without the dot
};

// In the order the export dialog offers them, WAV first.
std::span<const SoundFormatEntry> SoundFormats();
const SoundFormatEntry &SoundFormatInfo(SoundFormat format);

// The format an extension names (letter case ignored; "oga" is Ogg Vorbis too), or nothing.
std::optional<SoundFormat> SoundFormatForExtension(QStringView extension);
// The format of an export to `path`: the one its extension names, else the chosen entry's.
SoundFormat ChosenSoundFormat(const QString &path, SoundFormat chosenEntry);

// The export dialog's filter, "WAV files (*.wav)|*.wav|MP3 files (*.mp3)|*.mp3|...", with the
// names looked up by `text`.
template <typename Lookup> QString SoundFileFilter(Lookup &&text)
{
    QString filter;
    for (const SoundFormatEntry &entry : SoundFormats()) {
        if (!filter.isEmpty())
            filter += u'|';
        const QString pattern = QStringLiteral("*.") + QLatin1String(entry.extension);
        filter += text(QString::fromLatin1(entry.languageKey)) + QStringLiteral(" (") + pattern +
                  QStringLiteral(")|") + pattern;
    }
    return filter;
}
