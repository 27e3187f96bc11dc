#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The ANSI code page of the program's files: Windows-1252, with our own table so that
// the result never depends on the locale or on ICU.
namespace CodePage
{

QString decode(QByteArrayView bytes);
// Characters without a Windows-1252 form become "?", as the Windows conversion does.
QByteArray encode(QStringView text);
bool canEncode(QStringView text);

} // namespace CodePage
