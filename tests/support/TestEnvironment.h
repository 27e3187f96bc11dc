#pragma once

#include "program/ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private settings store, a private cache folder (temporary WAV files), a private data
// folder (the user's own pronunciation list) and a private program folder (with a copy of the built
// resources/ and manual pages) for one test program. Create it before anything touches the native
// settings: the store's location is fixed at its first use in a process.
class TestEnvironment
{
public:
    TestEnvironment();

    QString programFolder() const { return m_program.path(); }
    ProgramFolder folder() const { return ProgramFolder(m_program.path()); }
    QString resourcesFolder() const { return m_program.path() + QStringLiteral("/resources"); }
    QString configFile() const;
    // Where the user's own pronunciation list goes ($XDG_DATA_HOME/Parlora).
    QString userListFolder() const { return m_data.path() + QStringLiteral("/Parlora"); }

    // Writes `content` to a path relative to the program folder, creating folders.
    void writeFile(const QString &relativePath, const QByteArray &content) const;
    // Empties the native settings store.
    void clearSettings() const;

private:
    QTemporaryDir m_config;
    QTemporaryDir m_cache;
    QTemporaryDir m_data;
    QTemporaryDir m_program;
};

// scripts/test starts a sound server and says so: a sound test must then run, not skip.
inline bool SoundServerRequired()
{
    return qEnvironmentVariableIsSet("PARLORA_SOUND_SERVER");
}

// A sound test that finds no sound: it fails under scripts/test, which starts a sound server
// and says so, and is skipped elsewhere.
#define PARLORA_REQUIRE_SOUND(available, why)                                                      \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (SoundServerRequired())                                                             \
                QFAIL(why);                                                                        \
            QSKIP(why);                                                                            \
        }                                                                                          \
    } while (false)
