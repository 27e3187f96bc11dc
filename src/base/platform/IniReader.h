#pragma once

#include <functional>
#include <optional>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Reads one value from INI text the way the Windows profile reader does: section and key
// names compared without letter case, the first matching section and key win, blanks
// around names and values dropped, one pair of enclosing quotes dropped from a value,
// lines starting with ";" ignored, CR LF or LF line ends. The text is Windows-1252 unless
// it starts with a UTF-8 or UTF-16 byte-order mark.
namespace IniReader
{

std::optional<QString> lookup(QByteArrayView content, QStringView section, QStringView key);

struct Entry {
    QString key; // as the file writes it
    QString value;
};
// Every key of one section at once, by the same rules, in the order of the text: the value
// `lookup` would give for each key that `wanted` accepts (given in lower case). One pass.
QList<Entry> section(QByteArrayView content, QStringView section,
                     const std::function<bool(const QString &lowerKey)> &wanted);

} // namespace IniReader
