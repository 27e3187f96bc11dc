#pragma once

#include <QString>

// The per-user settings store: text values by section and key, under the application
// "Parlora". Sections and keys match without regard to letter case. There is no cache;
// every read asks the store.
namespace Settings {

QString Read(const QString &section, const QString &key, const QString &defaultValue);
void Write(const QString &section, const QString &key, const QString &value);
// Removes the application's whole branch.
void DeleteAll();

} // namespace Settings
