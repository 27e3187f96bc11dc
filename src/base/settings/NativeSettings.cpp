#include "settings/NativeSettings.h"

#include "program/ProgramName.h"

#include <QFile>
#include <QSettings>
#include <QStringView>

#include <optional>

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

// The digit `c` stands for in `base` (8 or 16), or -1.
int digitIn(QChar c, int base)
{
    const char16_t u = c.toLower().unicode();
    const int value = u >= u'0' && u <= u'9'   ? u - u'0'
                      : u >= u'a' && u <= u'f' ? u - u'a' + 10
                                               : -1;
    return value < base ? value : -1;
}

// A value in QSettings' file syntax (quotes, backslash escapes), its commas kept as they
// stand instead of splitting a list.
QString unescapedValue(QStringView raw)
{
    static const QString kEscapes = QStringLiteral("abfnrtv");
    static const QString kMeanings = QStringLiteral("\a\b\f\n\r\t\v");
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'"')
            continue;
        if (c != u'\\' || i + 1 == raw.size()) {
            value += c;
            continue;
        }
        const QChar e = raw[++i];
        if (const qsizetype at = kEscapes.indexOf(e); at >= 0) {
            value += kMeanings[at];
        } else if (e == u'x' || digitIn(e, 8) >= 0) {
            const int base = e == u'x' ? 16 : 8;
            qsizetype end = e == u'x' ? i + 1 : i;
            char16_t code = 0;
            for (; end < raw.size() && digitIn(raw[end], base) >= 0; ++end)
                code = char16_t(code * base + digitIn(raw[end], base));
            value += QChar(code);
            i = end - 1;
        } else {
            value += e; // \\, \", \' and any other character stand for themselves
        }
    }
    return value;
}

// The text after "key=" in `section` of the INI file `fileName`, both names matched without
// regard to letter case; nothing when the file or the key is not there.
std::optional<QString> rawValue(const QString &fileName, const QString &section, const QString &key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString content = QString::fromUtf8(file.readAll());
    bool inSection = false;
    for (QStringView line : QStringView(content).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            inSection =
                end > 0 && line.sliced(1, end - 1).compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0 &&
            line.first(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return unescapedValue(line.sliced(equals + 1).trimmed());
    }
    return std::nullopt;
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
    // QSettings reads a hand-edited value with commas as a list, and one of its own "@Type()"
    // forms as that type: the text comes from the file as it was written.
    if (value.typeId() != QMetaType::QString) {
        if (const auto raw = rawValue(store.fileName(), group, name))
            return *raw;
        if (value.typeId() == QMetaType::QStringList) // from a file elsewhere (/etc/xdg)
            return value.toStringList().join(u',');
    }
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
