#pragma once

#include <QString>

// Where Parlora's files are. The program folder is the folder of the running executable, links
// resolved, without a trailing separator: the companion programs sit there, and "-setup"
// records it. A build tree keeps everything else in it too: resources/ and the manuals, and the
// distributor's files (shareware.ini and novafetch.ini beside the programs, reseller.ini in
// resources/). An installed Parlora keeps its programs in <prefix>/lib/parlora, its data
// (resources/, the manuals) in <prefix>/share/parlora and the distributor's files in
// /etc/parlora (<prefix>/etc/parlora for a prefix other than /usr); the program folder is
// looked at first even then. Made once at start and handed to whoever needs it; tests hand in a
// folder of their own.
class ProgramFolder
{
public:
    // The folders of an installed Parlora beside the program folder; empty when not installed.
    struct InstalledPlaces {
        QString data;
        QString distributor;
    };

    // Everything in one folder.
    explicit ProgramFolder(const QString &path);
    ProgramFolder(const QString &path, const InstalledPlaces &installed);
    // The folder of the running executable, with the installed places when it runs from its
    // installed folder.
    static ProgramFolder ofExecutable();
    // The installed places of a program folder: those of <prefix> when `path` is
    // <prefix>/lib/parlora, else none.
    static InstalledPlaces installedPlacesOf(const QString &path);

    QString path() const { return m_path; }
    // A file directly in the program folder: the companion programs.
    QString file(const QString &name) const { return m_path + u'/' + name; }

    // The folder of resources/ and the manuals: the program folder when it has resources/,
    // else the installed data folder.
    QString data() const;
    QString resources() const { return data() + QStringLiteral("/resources"); }
    // A file in resources/.
    QString resource(const QString &name) const { return resources() + u'/' + name; }

    // A distributor's file, named by its place in the program folder ("shareware.ini",
    // "resources/reseller.ini"): there when it exists, else in the installed distributor
    // folder under its own name. Looked up at each call, so that a file added later counts.
    QString distributorFile(const QString &inProgramFolder) const;

private:
    QString m_path;
    InstalledPlaces m_installed;
};
