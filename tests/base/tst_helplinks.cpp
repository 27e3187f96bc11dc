// Where the help commands lead: the manual that shareware.ini names, the maker's pages on the
// host a distributor may change, and the version as the updater is told it.
#include "help/HelpLinks.h"
#include "i18n/TextLookup.h"
#include "program/ProgramVersion.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

// Checks HelpLinks and ProgramVersion against a shareware.ini written into a fresh
// TestEnvironment; each data row writes or removes that file before its call, so no row sees
// another row's settings.
class TestHelpLinks : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Built from env.folder(), so it relies on env being declared first: members are constructed
    // in declaration order, and moving this line above env would hand it a folder from an unbuilt
    // object.
    TextLookup texts{env.folder()};

    // A null array removes shareware.ini so a row can test its absence; any other array, even an
    // empty one, is written under a "[shareware]" header line, so rows give only their key lines.
    void writePackage(const QByteArray &lines)
    {
        if (lines.isNull())
            QFile::remove(env.programFolder() + QStringLiteral("/shareware.ini"));
        else
            env.writeFile(QStringLiteral("shareware.ini"), "[shareware]\r\n" + lines);
    }

private Q_SLOTS:
    // Runs before every test function: it resets the language to deutsch and writes the three
    // manuals that rows name, each holding only a PDF header line; Gone.pdf is never written, and
    // the row for a missing language manual depends on that.
    void init()
    {
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        env.writeFile(QStringLiteral("Handbuch.pdf"), "%PDF-1.4");
        env.writeFile(QStringLiteral("Manual.pdf"), "%PDF-1.4");
        env.writeFile(QStringLiteral("docs/Own.pdf"), "%PDF-1.4");
    }

    // `package` null: no shareware.ini at all. `expected` is relative to the program folder
    // unless it starts with "/".
    void manualPath_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no shareware.ini") << QByteArray() << "deutsch"
                                          << "Handbuch.pdf";
        QTest::newRow("no key") << QByteArray("Other=x\r\n") << "deutsch"
                                << "Handbuch.pdf";
        QTest::newRow("???") << QByteArray("ManualFile=???\r\n") << "deutsch"
                             << "Handbuch.pdf";
        QTest::newRow("empty") << QByteArray("ManualFile=\r\n") << "deutsch"
                               << "Handbuch.pdf";
        QTest::newRow("??? is compared exactly")
            << QByteArray("ManualFile=???.pdf\r\n") << "deutsch"
            << "???.pdf";
        QTest::newRow("bare name: the program folder")
            << QByteArray("ManualFile=Manual.pdf\r\n") << "deutsch"
            << "Manual.pdf";
        QTest::newRow("a name with a folder")
            << QByteArray("ManualFile=docs/Own.pdf\r\n") << "deutsch"
            << "docs/Own.pdf";
        QTest::newRow("a full path")
            << QByteArray("ManualFile=/usr/share/doc/x.pdf\r\n") << "deutsch"
            << "/usr/share/doc/x.pdf";
        // A key made of "ManualFile." plus the interface language wins over the general one; the
        // next row shows that both the key and the language suffix are compared case-blind,
        // English against ENGLISH.
        QTest::newRow("the interface language's own")
            << QByteArray("ManualFile=Handbuch.pdf\r\nManualFile.english=Manual.pdf\r\n")
            << "english"
            << "Manual.pdf";
        QTest::newRow("the language's own, key in other letter case")
            << QByteArray("ManualFile=Handbuch.pdf\r\nmanualfile.ENGLISH=Manual.pdf\r\n")
            << "English"
            << "Manual.pdf";
        // Unlike the general key, a language's own key is used only when its file exists; Gone.pdf
        // is missing, so the general Handbuch.pdf is expected.
        QTest::newRow("the language's own is missing: the general one")
            << QByteArray("ManualFile=Handbuch.pdf\r\nManualFile.english=Gone.pdf\r\n") << "english"
            << "Handbuch.pdf";
        QTest::newRow("another language: the general one")
            << QByteArray("ManualFile=Handbuch.pdf\r\nManualFile.english=Manual.pdf\r\n")
            << "deutsch"
            << "Handbuch.pdf";
        // An empty language does not pick up a key that ends in a bare dot.
        QTest::newRow("no language at all")
            << QByteArray("ManualFile=Handbuch.pdf\r\nManualFile.=Manual.pdf\r\n") << ""
            << "Handbuch.pdf";
    }
    void manualPath()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        writePackage(package);
        texts.SetCurrentLanguage(language);
        // Relative expectations are joined to the program folder with a slash, so "docs/Own.pdf"
        // becomes the program folder plus "/docs/Own.pdf"; an absolute one is compared as written.
        const QString path = expected.startsWith(u'/')
                                 ? expected
                                 : env.programFolder() + QStringLiteral("/") + expected;
        QCOMPARE(HelpLinks::ManualPath(texts), path);
    }

    void webLinks_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("host");
        const QString maker = QStringLiteral("www.quenlow.com");
        // LinkServer is used only as a bare host after its surrounding blanks are trimmed; a path,
        // a user part, a scheme, an inner blank, control bytes or an empty value each fall back to
        // the maker's host.
        QTest::newRow("no shareware.ini") << QByteArray() << maker;
        QTest::newRow("no key") << QByteArray("ManualFile=x.pdf\r\n") << maker;
        QTest::newRow("a distributor's host")
            << QByteArray("LinkServer=links.example.net\r\n") << "links.example.net";
        QTest::newRow("blanks around it")
            << QByteArray("LinkServer=  links.example.net \r\n") << "links.example.net";
        QTest::newRow("with a path") << QByteArray("LinkServer=example.net/evil\r\n") << maker;
        QTest::newRow("with a user") << QByteArray("LinkServer=me@example.net\r\n") << maker;
        QTest::newRow("with a scheme") << QByteArray("LinkServer=http://example.net\r\n") << maker;
        QTest::newRow("with a blank") << QByteArray("LinkServer=exa mple.net\r\n") << maker;
        // The size 16 covers the whole literal: 11 bytes for the key and equals sign, the 3 raw
        // bytes and 2 for the line end.
        QTest::newRow("binary") << QByteArray("LinkServer=\x01\x02\xff\r\n", 16) << maker;
        QTest::newRow("empty") << QByteArray("LinkServer=\r\n") << maker;
    }
    void webLinks()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, host);
        writePackage(package);
        const struct {
            HelpLinks::WebPage page;
            const char *path;
        } pages[] = {{HelpLinks::WebPage::MoreTools, "/parlora/getmoretools/"},
                     {HelpLinks::WebPage::MoreVoices, "/parlora/getmorevoices/"},
                     {HelpLinks::WebPage::BugReport, "/submit_bug/"}};
        for (const auto &page : pages) {
            const QUrl url = HelpLinks::WebLink(texts, page.page);
            QVERIFY(url.isValid());
            QCOMPARE(url.toString(),
                     QStringLiteral("https://") + host + QString::fromLatin1(page.path));
        }
    }

    // A distributor's own place for faults; anything else leaves the link server's page.
    void bugReportPlace_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("expected");
        const QString maker = QStringLiteral("https://www.quenlow.com/submit_bug/");
        QTest::newRow("none") << QByteArray("LinkServer=www.quenlow.com\r\n") << maker;
        QTest::newRow("a tracker") << QByteArray("BugReport=https://bugs.debian.org/parlora\r\n")
                                   << "https://bugs.debian.org/parlora";
        QTest::newRow("plain http") << QByteArray("BugReport=http://bugs.example.org/?p=1\r\n")
                                    << "http://bugs.example.org/?p=1";
        QTest::newRow("a mail address")
            << QByteArray("BugReport=mailto:bugs@example.org\r\n") << "mailto:bugs@example.org";
        // BugReport replaces the whole link, so the link server's host plays no part in it.
        QTest::newRow("the link server is not asked")
            << QByteArray("LinkServer=links.example.net\r\nBugReport=https://b.example/\r\n")
            << "https://b.example/";
        // A file scheme, a value without a scheme, an empty host, inner blanks or an empty value
        // all leave the maker's bug page in place.
        QTest::newRow("a program") << QByteArray("BugReport=file:///bin/sh\r\n") << maker;
        QTest::newRow("no scheme") << QByteArray("BugReport=bugs.example.org\r\n") << maker;
        QTest::newRow("no host") << QByteArray("BugReport=https:///x\r\n") << maker;
        QTest::newRow("a blank") << QByteArray("BugReport=https://b.example/a b c\r\n") << maker;
        QTest::newRow("empty") << QByteArray("BugReport=\r\n") << maker;
    }
    void bugReportPlace()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, expected);
        writePackage(package);
        QCOMPARE(HelpLinks::WebLink(texts, HelpLinks::WebPage::BugReport).toString(), expected);
        // The other pages stay on the link server.
        QVERIFY(HelpLinks::WebLink(texts, HelpLinks::WebPage::MoreVoices)
                    .toString()
                    .endsWith(QStringLiteral("/parlora/getmorevoices/")));
    }

    void updaterVersion_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("updater");
        QTest::addColumn<QString>("about");
        // The updater text puts the minor number and the revision side by side after one dot: 1,
        // 3, 2 gives "1.32", 1, 10, 0 gives "1.100" and all zero gives "0.00", while the about
        // text keeps three dotted parts.
        QTest::newRow("1.3.2") << 1 << 3 << 2 << "1.32"
                               << "1.3.2";
        QTest::newRow("minor 10, revision 0") << 1 << 10 << 0 << "1.100"
                                              << "1.10.0";
        QTest::newRow("all zero") << 0 << 0 << 0 << "0.00"
                                  << "0.0.0";
    }
    void updaterVersion()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, updater);
        QFETCH(QString, about);
        QCOMPARE(ProgramVersion::UpdaterText(major, minor, revision), updater);
        QCOMPARE(ProgramVersion::Text(major, minor, revision), about);
    }

    // The overloads without arguments use the build's own numbers, so this test pins them and must
    // change whenever the program's version does.
    void programVersionIsTheBuilds()
    {
        QCOMPARE(ProgramVersion::Text(), QStringLiteral("1.3.2"));
        QCOMPARE(ProgramVersion::UpdaterText(), QStringLiteral("1.32"));
    }
};

QTEST_GUILESS_MAIN(TestHelpLinks)
#include "tst_helplinks.moc"
