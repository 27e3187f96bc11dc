#include "settings/ControlStates.h"

// Reads a stored state as a 16-bit number, records why it failed, and narrows it to a check state
// or a list index. Writes go back as decimal text.
std::optional<int> ControlStates::number(const SettingKey &key)
{
    bool ok = false;
    // Blanks around the digits are allowed; empty or non-numeric text fails.
    const int value = m_settings.value(key).trimmed().toInt(&ok);
    if (!ok) {
        m_error.set(ErrorNumber::TypeMismatch);
        return std::nullopt;
    }
    // The 16-bit range: for example "40000" is refused as Overflow.
    if (value < -32768 || value > 32767) {
        m_error.set(ErrorNumber::Overflow);
        return std::nullopt;
    }
    return value;
}

std::optional<bool> ControlStates::check(const SettingKey &key)
{
    const std::optional<int> state = number(key);
    if (!state)
        return std::nullopt;
    if (*state != 0 && *state != 1) {
        m_error.set(ErrorNumber::InvalidPropertyValue);
        return std::nullopt;
    }
    return *state == 1;
}

std::optional<int> ControlStates::index(const SettingKey &key, int count)
{
    const std::optional<int> index = number(key);
    if (!index)
        return std::nullopt;
    // Without this, index 0 of an empty list would fail the range check below.
    if (*index == 0 && count == 0)
        return 0;
    // For count 3, -1 to 2 pass and 3 fails.
    if (*index < -1 || *index >= count) {
        m_error.set(ErrorNumber::InvalidPropertyValue);
        return std::nullopt;
    }
    return index;
}

void ControlStates::write(const SettingKey &key, int value)
{
    m_settings.setValue(key, QString::number(value));
}
