#pragma once

#include "subtitles/Subtitles.h"

#include <QString>

#include <optional>

// One stored value: its section, its key and what a read gives when it is not stored.
struct SettingKey {
    const char *section;
    const char *key;
    const char *defaultValue;
};

// Every value the program keeps between runs. Section and key names match without regard to
// letter case; every value is a text.
namespace SettingKeys
{
inline constexpr SettingKey Language{"data", "language", "deutsch"};
// Kept for other programs; the program itself never reads it.
inline constexpr SettingKey ProgramPath{"data", "path", ""};
inline constexpr SettingKey StartDelay{"data", "startdelay", "2000"};
inline constexpr SettingKey OnlyReadSelText{"controls", "chkOnlyReadSelText", "0"};
inline constexpr SettingKey DoSelText{"controls", "chkDoSelText", "0"};
inline constexpr SettingKey VoiceFilter{"controls", "Combo1", "0"};
inline constexpr SettingKey VoiceList{"controls", "Combo2", "0"};
inline constexpr SettingKey CorrectSpeech{"settings", "chkCorrectSpeech", "1"};
inline constexpr SettingKey HideSecondWavData{"settings", "chkHideSecondWAVData", "0"};
inline constexpr SettingKey AsyncExport{"settings", "chkAnsynchronProgressing", "1"};
// Subtitles written beside each export: "srt", "vtt", "lrc", or none.
inline constexpr SettingKey ExportSubtitles{"settings", "ExportSubtitles", ""};
// The voice and the slider values last used in the main window, for the clipboard reader.
inline constexpr SettingKey LastVoice{"controls", "VoiceName", ""};
inline constexpr SettingKey LastSpeed{"controls", "Slider1", ""};
inline constexpr SettingKey LastVolume{"controls", "Slider2", ""};
inline constexpr SettingKey LastPitch{"controls", "Slider3", ""};
} // namespace SettingKeys

// The per-user settings store. There is no cache: every read asks the store, so a change
// applies to the next action that needs it.
class Settings
{
public:
    virtual ~Settings() = default;

    // The store's three operations: a key that exists with an empty text reads as the empty
    // text, not the default.
    virtual QString read(const QString &section, const QString &key,
                         const QString &defaultValue) = 0;
    virtual void write(const QString &section, const QString &key, const QString &value) = 0;
    // Removes the program's whole branch.
    virtual void deleteAll() = 0;

    QString value(const SettingKey &key);
    void setValue(const SettingKey &key, const QString &value);

    QString language() { return value(SettingKeys::Language); }
    void setLanguage(const QString &language) { setValue(SettingKeys::Language, language); }
    void setProgramPath(const QString &path) { setValue(SettingKeys::ProgramPath, path); }
    // The one rule for the program settings' check boxes, which the dialog shows and the
    // speaking and export steps follow: on when the stored text is exactly "1"; any other
    // text, edited by hand, is off and never a failure.
    bool isOn(const SettingKey &key) { return value(key) == u"1"; }
    bool correctSpeech() { return isOn(SettingKeys::CorrectSpeech); }
    // Kept and shown; the temporary file is the speech as heard whatever it says, as the
    // second control plays on no device.
    bool hideSecondWavData() { return isOn(SettingKeys::HideSecondWavData); }
    bool asyncExport() { return isOn(SettingKeys::AsyncExport); }
    // Nothing for any value that names no format.
    std::optional<SubtitleFormat> exportSubtitles()
    {
        return SubtitleFormatNamed(value(SettingKeys::ExportSubtitles));
    }
};
