#include "settings/NativeSettings.h"

#include "program/ProgramName.h"

#include <QSettings>

namespace
{

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, ProgramName, ProgramName);
}

QString findName(const QStringList &names, const QString &wanted)
{
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

} // namespace

QString NativeSettings::read(const QString &section, const QString &key,
                             const QString &defaultValue)
{
    QSettings store = openStore();
    store.sync(); // pick up changes made by others since the last look
    if (store.status() != QSettings::NoError)
        return defaultValue;
    const QString group = findName(store.childGroups(), section);
    if (group.isEmpty())
        return defaultValue;
    store.beginGroup(group);
    const QString name = findName(store.childKeys(), key);
    if (name.isEmpty())
        return defaultValue;
    const QVariant value = store.value(name);
    // A hand-edited value with commas comes back as a list; give the text as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void NativeSettings::write(const QString &section, const QString &key, const QString &value)
{
    QSettings store = openStore();
    QString group = findName(store.childGroups(), section);
    store.beginGroup(group.isEmpty() ? section : group);
    for (const QString &name : store.childKeys()) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            store.remove(name);
    }
    store.setValue(key, value);
    store.endGroup();
    store.sync();
}

void NativeSettings::deleteAll()
{
    QSettings store = openStore();
    store.clear();
    store.sync();
}

QString NativeSettings::location()
{
    return openStore().fileName();
}
