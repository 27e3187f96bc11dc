/*
 * Keeps values in a map under lower-cased "section/key", so reads and writes ignore letter case. A
 * later write replaces the earlier one.
 */
#include "settings/MemorySettings.h"

QString MemorySettings::path(const QString &section, const QString &key)
{
    return section.toLower() + u'/' + key.toLower();
}

QString MemorySettings::read(const QString &section, const QString &key,
                             const QString &defaultValue)
{
    // A key never written gives `defaultValue`.
    return m_values.value(path(section, key), defaultValue);
}

void MemorySettings::write(const QString &section, const QString &key, const QString &value)
{
    m_values.insert(path(section, key), value);
}
