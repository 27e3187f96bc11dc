/*
 * Loads and stores a SpeechChoice through the settings' text values. The voice is kept as it
 * stands, each number is kept as decimal text, and a number that is absent is kept as empty text.
 */
#include "settings/SpeechChoice.h"

#include "settings/Settings.h"

namespace
{
std::optional<int> Number(Settings &settings, const SettingKey &key)
{
    bool ok = false;
    // Blanks around the number are allowed, so " 150 " reads as 150, while "" or "1.5" reads as
    // nothing.
    const int value = settings.value(key).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void WriteNumber(Settings &settings, const SettingKey &key, std::optional<int> value)
{
    // Writing nothing stores the empty text, which reads back as nothing.
    settings.setValue(key, value ? QString::number(*value) : QString());
}
} // namespace

SpeechChoice SpeechChoice::read(Settings &settings)
{
    return {settings.value(SettingKeys::LastVoice), Number(settings, SettingKeys::LastSpeed),
            Number(settings, SettingKeys::LastVolume), Number(settings, SettingKeys::LastPitch)};
}

void SpeechChoice::write(Settings &settings) const
{
    settings.setValue(SettingKeys::LastVoice, voice);
    WriteNumber(settings, SettingKeys::LastSpeed, speed);
    WriteNumber(settings, SettingKeys::LastVolume, volume);
    WriteNumber(settings, SettingKeys::LastPitch, pitch);
}
