// Where Parlora finds its files: all in the program folder of a build tree, or, installed, the
// data and the distributor's files in their own places, the program folder looked at first.
#include "i18n/TextLookup.h"
#include "program/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// All paths of these tests lie below one temporary folder, removed together with the test object.
class TestProgramFolder : public QObject
{
    Q_OBJECT
    QTemporaryDir root;

    QString at(const QString &relative) const { return root.path() + u'/' + relative; }
    void write(const QString &relative, const QByteArray &content) const
    {
        // Creates the parent folders and replaces any earlier content.
        QDir().mkpath(QFileInfo(at(relative)).path());
        QFile file(at(relative));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // An installed layout below root: the program in usr/lib/parlora, with its places derived from
    // that path by installedPlacesOf.
    ProgramFolder installed() const
    {
        const QString program = at(QStringLiteral("usr/lib/parlora"));
        return ProgramFolder(program, ProgramFolder::installedPlacesOf(program));
    }

private Q_SLOTS:
    void init()
    {
        // Each test starts with only the empty program folder, so files one test writes, above all
        // into the program folder, cannot decide the next.
        QDir(root.path()).removeRecursively();
        QDir().mkpath(at(QStringLiteral("usr/lib/parlora")));
    }

    // Empty `data`: not an installed program folder.
    void installedPlaces_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("distributor");
        // Data goes to share/parlora under the same prefix; the distributor's files go to /etc for
        // /usr, but stay under the prefix for /usr/local and /opt.
        QTest::newRow("/usr") << "/usr/lib/parlora"
                              << "/usr/share/parlora"
                              << "/etc/parlora";
        QTest::newRow("/usr/local") << "/usr/local/lib/parlora"
                                    << "/usr/local/share/parlora"
                                    << "/usr/local/etc/parlora";
        // A trailing slash is accepted, and the staging prefix is kept in front of etc, as /usr
        // leads to /etc.
        QTest::newRow("/usr below a staging folder") << "/tmp/stage/usr/lib/parlora/"
                                                     << "/tmp/stage/usr/share/parlora"
                                                     << "/tmp/stage/etc/parlora";
        QTest::newRow("/opt") << "/opt/parlora/lib/parlora"
                              << "/opt/parlora/share/parlora"
                              << "/opt/parlora/etc/parlora";
        // A path that does not end in lib/parlora gets empty places; "parlora-old" shows that the
        // last folder's name must match exactly.
        QTest::newRow("a build tree") << "/home/me/parlora/build"
                                      << ""
                                      << "";
        QTest::newRow("a folder only named alike") << "/usr/lib/parlora-old"
                                                   << ""
                                                   << "";
    }
    void installedPlaces()
    {
        QFETCH(QString, program);
        QFETCH(QString, data);
        QFETCH(QString, distributor);
        const ProgramFolder::InstalledPlaces places = ProgramFolder::installedPlacesOf(program);
        QCOMPARE(places.data, data);
        QCOMPARE(places.distributor, distributor);
    }

    void aBuildTreeKeepsEverythingInItsFolder()
    {
        // With one argument the folder is taken as a build tree: data is the folder itself,
        // language files lie in its resources folder, and distributor files lie in it at the path
        // given.
        const ProgramFolder folder(at(QStringLiteral("build")));
        QCOMPARE(folder.data(), at(QStringLiteral("build")));
        QCOMPARE(folder.resource(QStringLiteral("deutsch.ini")),
                 at(QStringLiteral("build/resources/deutsch.ini")));
        QCOMPARE(folder.distributorFile(QStringLiteral("shareware.ini")),
                 at(QStringLiteral("build/shareware.ini")));
        QCOMPARE(folder.distributorFile(QStringLiteral("resources/reseller.ini")),
                 at(QStringLiteral("build/resources/reseller.ini")));
    }

    void installedFilesAreFoundInTheirPlaces()
    {
        // Only share and etc hold files, so each lookup below can only have found them there.
        write(QStringLiteral("usr/share/parlora/resources/english.ini"),
              "[language]\nmnuNew=share\n");
        write(QStringLiteral("etc/parlora/shareware.ini"), "[shareware]\nManualFile=etc.pdf\n");
        write(QStringLiteral("etc/parlora/reseller.ini"), "[reseller]\nshowinfo=true\n");
        const ProgramFolder folder = installed();
        QCOMPARE(folder.path(), at(QStringLiteral("usr/lib/parlora")));
        QCOMPARE(folder.data(), at(QStringLiteral("usr/share/parlora")));
        // The resources/ part of the asked path is dropped under etc/parlora.
        QCOMPARE(folder.distributorFile(QStringLiteral("resources/reseller.ini")),
                 at(QStringLiteral("etc/parlora/reseller.ini")));
        // A file that is nowhere is named where an installed one belongs.
        QCOMPARE(folder.distributorFile(QStringLiteral("novafetch.ini")),
                 at(QStringLiteral("etc/parlora/novafetch.ini")));

        // TextLookup reads language texts from the data folder's resources and package texts from
        // shareware.ini among the distributor's files.
        TextLookup texts(folder);
        texts.SetCurrentLanguage(QStringLiteral("english"));
        QCOMPARE(texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("share"));
        QCOMPARE(texts.GetPackageString(QStringLiteral("ManualFile")), QStringLiteral("etc.pdf"));
    }

    // A file in the program folder wins, looked up at each call (a language file at each
    // switch of language).
    void theProgramFolderComesFirst()
    {
        write(QStringLiteral("usr/share/parlora/resources/english.ini"),
              "[language]\nmnuNew=share\n");
        write(QStringLiteral("etc/parlora/shareware.ini"), "[shareware]\nManualFile=etc.pdf\n");
        const ProgramFolder folder = installed();
        TextLookup texts(folder);
        texts.SetCurrentLanguage(QStringLiteral("english"));

        // Written after TextLookup was made; the next call already returns its value, so
        // shareware.ini is not held over from an earlier read.
        write(QStringLiteral("usr/lib/parlora/shareware.ini"), "[shareware]\nManualFile=own.pdf\n");
        QCOMPARE(texts.GetPackageString(QStringLiteral("ManualFile")), QStringLiteral("own.pdf"));
        write(QStringLiteral("usr/lib/parlora/resources/english.ini"), "[language]\nmnuNew=own\n");
        // A language file in the program folder is enough for data() to answer with the program
        // folder.
        QCOMPARE(folder.data(), at(QStringLiteral("usr/lib/parlora")));
        texts.SetCurrentLanguage(QStringLiteral("english")); // a language file at each switch
        QCOMPARE(texts.GetLanguageString(QStringLiteral("mnuNew")), QStringLiteral("own"));
        write(QStringLiteral("usr/lib/parlora/resources/reseller.ini"), "[reseller]\n");
        // A reseller file in the program folder's resources beats the one in etc.
        QCOMPARE(folder.distributorFile(QStringLiteral("resources/reseller.ini")),
                 at(QStringLiteral("usr/lib/parlora/resources/reseller.ini")));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
