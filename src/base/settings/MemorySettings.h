#pragma once

#include "settings/Settings.h"

#include <QMap>
#include <QString>

// Settings held in memory, with the store's letter-case rules: for tests, and for tools that
// must not touch the user's store.
class MemorySettings : public Settings
{
public:
    QString read(const QString &section, const QString &key, const QString &defaultValue) override;
    void write(const QString &section, const QString &key, const QString &value) override;
    void deleteAll() override { m_values.clear(); }

    bool isEmpty() const { return m_values.isEmpty(); }
    int size() const { return int(m_values.size()); }

private:
    // "section/key" in lower case; the value keeps the letter case it was written in.
    static QString path(const QString &section, const QString &key);
    QMap<QString, QString> m_values;
};
