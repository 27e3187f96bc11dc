// Starting a program gives back why it did not start, in the system's words.
#include "platform/Launcher.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>

// Every test uses the one TestEnvironment member, so files written in one row or test stay there
// for the next; writeFile names paths inside env.programFolder(), and the launcher is built on
// env.folder().
class TestLauncher : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void failureCarriesTheSystemsDescription_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("error");
        // A bare name is looked for in the program folder, so "snipvox" fails there with ENOENT
        // just as the full path does.
        QTest::newRow("missing in the program folder") << "snipvox" << ENOENT;
        QTest::newRow("missing, named with its folder") << "/nonexistent/snipvox" << ENOENT;
        // "notes" is written below as plain text without execute permission, so starting it is
        // expected to end in EACCES.
        QTest::newRow("not executable") << "notes" << EACCES;
    }
    void failureCarriesTheSystemsDescription()
    {
        QFETCH(QString, program);
        QFETCH(int, error);
        env.writeFile(QStringLiteral("notes"), "plain text");
        DesktopLauncher launcher(env.folder());
        const StartResult result = launcher.startDetached(program, {});
        QVERIFY(!result);
        // The expected text is strerror for the row's errno, decoded in the local 8-bit encoding,
        // so the check holds under any system language.
        QCOMPARE(result.error, QString::fromLocal8Bit(std::strerror(error)));
    }

    void startsAProgramOfTheProgramFolder()
    {
        const QString marker = env.programFolder() + QStringLiteral("/started");
        // The script writes its first argument to the file named by its second; echo adds the
        // newline, giving "ran\n".
        env.writeFile(QStringLiteral("tool"), "#!/bin/sh\necho \"$1\" > \"$2\"\n");
        // Without the owner's execute bit the start would fail with EACCES, like "notes".
        QFile::setPermissions(env.programFolder() + QStringLiteral("/tool"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DesktopLauncher launcher(env.folder());
        const StartResult result =
            launcher.startDetached(QStringLiteral("tool"), {QStringLiteral("ran"), marker});
        QVERIFY(result);
        QVERIFY(result.error.isEmpty());
        // Reads the marker anew on each call and gives empty bytes while the file does not exist
        // yet.
        const auto written = [&marker] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // startDetached returns before the script has run, so QTRY_COMPARE polls the file until it
        // matches or the timeout passes.
        QTRY_COMPARE(written(), QByteArray("ran\n"));
    }

    // Whether a file has a program to open it is asked of xdg-mime, which answers with the
    // desktop file of that program or nothing.
    void defaultApplicationComesFromXdgMime_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("found");
        QTest::newRow("a viewer") << QByteArray("org.gnome.Evince.desktop\n") << 0 << true << true;
        QTest::newRow("no viewer") << QByteArray("\n") << 0 << true << false;
        // Where xdg-mime cannot tell, the opener is asked after all.
        QTest::newRow("xdg-mime fails") << QByteArray() << 4 << true << true;
        QTest::newRow("no xdg-mime") << QByteArray() << 0 << false << true;
    }
    void defaultApplicationComesFromXdgMime()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(bool, installed);
        QFETCH(bool, found);
        const QString bin = env.programFolder() + QStringLiteral("/bin");
        const QString asked = env.programFolder() + QStringLiteral("/asked");
        // The environment outlives each row, so the script and recording of an earlier row are
        // removed; otherwise the "no xdg-mime" row would still find a script, and old arguments
        // could pass the check.
        QFile::remove(bin + QStringLiteral("/xdg-mime"));
        QFile::remove(asked);
        if (installed) {
            // The fake records "$*" into asked, prints the row's answer and exits with the row's
            // code; the answer sits inside single quotes, so no row's answer may contain one.
            env.writeFile(QStringLiteral("bin/xdg-mime"),
                          "#!/bin/sh\necho \"$*\" > '" + asked.toLocal8Bit() + "'\nprintf '" +
                              answer + "'\nexit " + QByteArray::number(exitCode) + "\n");
            QFile::setPermissions(bin + QStringLiteral("/xdg-mime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            // With no script, PATH still points to an existing but empty folder.
            QDir().mkpath(bin);
        }
        env.writeFile(QStringLiteral("Handbuch.pdf"), "%PDF-1.4\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit()); // nothing else: no xdg-mime of the system
        const bool result = HasDefaultApplication(env.programFolder() + "/Handbuch.pdf");
        // PATH is restored before any QCOMPARE, since a failed comparison returns from the test
        // and would leave PATH on the fake folder for later tests.
        qputenv("PATH", path);
        QCOMPARE(result, found);
        // Only installed rows leave a recording; it shows which query the program makes for a PDF
        // file.
        if (installed)
            QCOMPARE(FileContents(asked), QByteArray("query default application/pdf\n"));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
