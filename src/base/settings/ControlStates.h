#pragma once

#include "errors/ErrorRecord.h"
#include "settings/Settings.h"

#include <optional>

// The main window's four stored control states (two check boxes, the sex filter and the voice
// list): read as 16-bit whole numbers and checked before they are applied, written back as
// decimal text. A value that fails its check gives nothing and says why in error().
class ControlStates
{
public:
    explicit ControlStates(Settings &settings) : m_settings(settings) {}

    // A check box state: "0" or "1".
    std::optional<bool> check(const SettingKey &key);
    // A selected index in a list of `count` entries: -1 for none up to count - 1. Index 0 of an
    // empty list (no voices at all) is no stored state gone bad.
    std::optional<int> index(const SettingKey &key, int count);
    const ErrorRecord &error() const { return m_error; }

    void write(const SettingKey &key, int value);

private:
    std::optional<int> number(const SettingKey &key);

    Settings &m_settings;
    ErrorRecord m_error;
};
