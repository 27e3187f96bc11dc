#pragma once

#include <QString>

// The folder of the running executable, links resolved, without a trailing separator: the
// base of every data file (resources/ below it), of shareware.ini, the manual and the
// companion programs. Made once at start and handed to whoever needs it; tests hand in a
// folder of their own.
class ProgramFolder
{
public:
    explicit ProgramFolder(const QString &path);
    // The folder of the running executable.
    static ProgramFolder ofExecutable();

    QString path() const { return m_path; }
    QString resources() const { return m_path + QStringLiteral("/resources"); }
    // A file directly in the program folder.
    QString file(const QString &name) const { return m_path + u'/' + name; }
    // A file in resources/.
    QString resource(const QString &name) const { return resources() + u'/' + name; }

private:
    QString m_path;
};
