#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file of tests/data, `name` relative to it ("lists/language.binary.dat");
// ends the test program when it is missing.
QByteArray Fixture(const QString &name);
// The bytes of the file at `path`, or "<unreadable>".
QByteArray FileContents(const QString &path);
// Writes `bytes` as the whole file at `path`; ends the test program when it cannot.
void WriteFile(const QString &path, const QByteArray &bytes);
