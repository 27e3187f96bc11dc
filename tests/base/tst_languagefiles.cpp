// The language files the language chooser offers, and which file a choice selects.
#include "i18n/LanguageFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace
{
// Builds a minimal language file with the mark and the name inserted unchanged, so rows can test
// quoting, letter case and odd bytes in either.
QByteArray LanguageFile(const QByteArray &mark, const QByteArray &name)
{
    return "[information]\r\nIsLanguageFile=" + mark + "\r\nLanguageName=" + name +
           "\r\n[language]\r\nmnuFile=x\r\n";
}
} // namespace

// Each test starts with the resources folder empty and writes its files under "resources/" of the
// shared environment.
class TestLanguageFiles : public QObject
{
    Q_OBJECT
    TestEnvironment env;

    // Removing and recreating leaves the folder present but empty, which differs from the case of
    // no folder tested further down.
    void emptyResources()
    {
        QDir resources(env.resourcesFolder());
        resources.removeRecursively();
        QDir().mkpath(env.resourcesFolder());
    }
    void write(const QString &name, const QByteArray &content)
    {
        env.writeFile(QStringLiteral("resources/") + name, content);
    }

private Q_SLOTS:
    void init() { emptyResources(); }

    void shippedFilesAreListed()
    {
        // A fresh environment rather than env, whose resources init has emptied; it expects the
        // two shipped files, deutsch first, with a name equal to the base name.
        TestEnvironment shipped;
        const QList<LanguageFileEntry> entries = ListLanguageFiles(shipped.folder());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name, QStringLiteral("deutsch"));
        QCOMPARE(entries.at(0).baseName, QStringLiteral("deutsch"));
        QCOMPARE(entries.at(1).name, QStringLiteral("english"));
    }

    void theMarkDecides_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("listed");
        // The mark must be "true" in any letter case, a quoted one counting too; other yes-like
        // values, a longer word and an empty mark all keep the file off the list.
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true;
        QTest::newRow("True") << QByteArray("True") << true;
        QTest::newRow("quoted") << QByteArray("\"true\"") << true;
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("yes") << QByteArray("yes") << false;
        QTest::newRow("truely") << QByteArray("truely") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void theMarkDecides()
    {
        QFETCH(QByteArray, mark);
        QFETCH(bool, listed);
        write(QStringLiteral("italiano.ini"), LanguageFile(mark, "italiano"));
        QCOMPARE(ListLanguageFiles(env.folder()).size(), listed ? 1 : 0);
    }

    void strangeFiles()
    {
        // No mark at all, a distributor file, a binary file, a folder and a hidden file.
        write(QStringLiteral("nomark.ini"), "[information]\r\nLanguageName=nomark\r\n");
        write(QStringLiteral("reseller.ini"), "[reseller]\r\nshowinfo=true\r\n");
        write(QStringLiteral("binary.ini"), QByteArray("\x00\x01\xfe\xff[information]\x00", 18));
        QDir().mkpath(env.resourcesFolder() + QStringLiteral("/folder.ini"));
        write(QStringLiteral(".hidden.ini"), LanguageFile("true", "hidden"));
        write(QStringLiteral("notes.txt"), LanguageFile("true", "notes"));
        // The one that counts, with a name that is far too long and holds control characters.
        write(QStringLiteral("long.ini"),
              LanguageFile("true", "a\x01" + QByteArray(100000, 'x') + "\x7f"));
        write(QStringLiteral("UPPER.INI"), LanguageFile("true", "UPPER"));
        // Only long.ini and UPPER.INI count: the extension is matched case-blind, while the file
        // without a mark, the distributor and binary files, the folder, the hidden file and the
        // .txt file are left out. The listed name is cut to 255 characters with its control
        // characters kept, and long comes before UPPER.
        const QList<LanguageFileEntry> entries = ListLanguageFiles(env.folder());
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).baseName, QStringLiteral("long"));
        QCOMPARE(entries.at(0).name.size(), 255);
        QVERIFY(entries.at(0).name.startsWith(QStringLiteral("a\x01xxx")));
        QCOMPARE(entries.at(1).baseName, QStringLiteral("UPPER"));
    }

    // An empty resources folder and a missing one both give an empty list.
    void noLanguageFiles()
    {
        QCOMPARE(ListLanguageFiles(env.folder()).size(), 0);
        QDir(env.resourcesFolder()).removeRecursively();
        QCOMPARE(ListLanguageFiles(env.folder()).size(), 0);
    }

    // The stored language is a file's base name.
    void choiceSelectsAFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("language");
        // The stored language is the base name of a language file whose base name matches the
        // LanguageName case-blind, and otherwise the chosen file's own base name.
        QTest::newRow("name is the file name")
            << "italiano.ini" << QByteArray("italiano") << "italiano";
        QTest::newRow("other letter case")
            << "italiano.ini" << QByteArray("Italiano") << "italiano";
        QTest::newRow("a name that names no file: its own file")
            << "it.ini" << QByteArray("Italiano") << "it";
        QTest::newRow("an empty name: its own file") << "it.ini" << QByteArray("") << "it";
    }
    void choiceSelectsAFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, name);
        QFETCH(QString, language);
        write(file, LanguageFile("true", name));
        const QList<LanguageFileEntry> entries = ListLanguageFiles(env.folder());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(LanguageForEntry(env.folder(), entries.first()), language);
    }

    void aNameOfAnotherLanguageFileSelectsThatFile()
    {
        // old.ini's name English selects english.ini because that is a language file; x.ini's name
        // reseller selects nothing, since reseller.ini has no mark, so x is kept. The entries are
        // expected in the order english, old, x.
        write(QStringLiteral("english.ini"), LanguageFile("true", "english"));
        write(QStringLiteral("old.ini"), LanguageFile("true", "English"));
        // A file that is no language file is never chosen by its name.
        write(QStringLiteral("reseller.ini"), "[reseller]\r\n");
        write(QStringLiteral("x.ini"), LanguageFile("true", "reseller"));
        const QList<LanguageFileEntry> entries = ListLanguageFiles(env.folder());
        QCOMPARE(entries.size(), 3);
        QCOMPARE(LanguageForEntry(env.folder(), entries.at(1)), QStringLiteral("english"));
        QCOMPARE(LanguageForEntry(env.folder(), entries.at(2)), QStringLiteral("x"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "tst_languagefiles.moc"
