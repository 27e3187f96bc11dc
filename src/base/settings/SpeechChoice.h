#pragma once

#include <optional>
#include <QString>

class Settings;

// The voice (by name) and the speed, volume and pitch last chosen in the main window, kept in
// the settings so that the clipboard reader speaks as Parlora did. A value that is missing or
// not a whole number reads as nothing.
struct SpeechChoice {
    QString voice;
    std::optional<int> speed;
    std::optional<int> volume;
    std::optional<int> pitch;

    static SpeechChoice read(Settings &settings);
    void write(Settings &settings) const;
};
