#pragma once

#include <optional>
#include <QByteArrayView>
#include <QString>

// Reads one value from INI text the way the Windows profile reader does: section and key
// names compared without letter case, the first matching section and key win, blanks
// around names and values dropped, one pair of enclosing quotes dropped from a value,
// lines starting with ";" ignored, CR LF or LF line ends. The text is Windows-1252 unless
// it starts with a UTF-8 or UTF-16 byte-order mark.
namespace IniReader
{

std::optional<QString> lookup(QByteArrayView content, QStringView section, QStringView key);

} // namespace IniReader
