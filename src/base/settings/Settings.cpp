/*
 * Turns a SettingKey's section, key and default into QStrings and hands them to the store's
 * virtual read and write.
 */
#include "settings/Settings.h"

QString Settings::value(const SettingKey &key)
{
    return read(QLatin1String(key.section), QLatin1String(key.key),
                QLatin1String(key.defaultValue));
}

void Settings::setValue(const SettingKey &key, const QString &value)
{
    write(QLatin1String(key.section), QLatin1String(key.key), value);
}
