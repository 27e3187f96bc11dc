#pragma once

#include "settings/Settings.h"

// The settings in the platform's per-user store: QSettings' native format under the
// organisation and application "Parlora" ($XDG_CONFIG_HOME/Parlora/Parlora.conf). Every call
// opens the store and syncs, so edits by other programs are seen; a broken file reads as the
// defaults.
class NativeSettings : public Settings
{
public:
    QString read(const QString &section, const QString &key, const QString &defaultValue) override;
    // Removes every other letter-case form of the key first.
    void write(const QString &section, const QString &key, const QString &value) override;
    void deleteAll() override;

    // The file the store lives in.
    static QString location();
};
