/*
 * Holds small file helpers for the tests. Fixtures are read from the PARLORA_TEST_DATA folder
 * given at build time, and a missing fixture or a failed write ends the whole program through
 * qFatal instead of failing a single test.
 */
#include "TestFiles.h"

#include <QFile>

QByteArray Fixture(const QString &name)
{
    QFile f(QStringLiteral(PARLORA_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

QByteArray FileContents(const QString &path)
{
    QFile f(path);
    // The placeholder text lets an unreadable file and an empty one give different results.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A write shorter than `bytes` counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
