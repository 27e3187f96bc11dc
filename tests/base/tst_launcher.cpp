// Starting a program gives back why it did not start, in the system's words.
#include "platform/Launcher.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>

class TestLauncher : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void failureCarriesTheSystemsDescription_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("error");
        QTest::newRow("missing in the program folder") << "snipvox" << ENOENT;
        QTest::newRow("missing, named with its folder") << "/nonexistent/snipvox" << ENOENT;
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
        QCOMPARE(result.error, QString::fromLocal8Bit(std::strerror(error)));
    }

    void startsAProgramOfTheProgramFolder()
    {
        const QString marker = env.programFolder() + QStringLiteral("/started");
        env.writeFile(QStringLiteral("tool"), "#!/bin/sh\necho \"$1\" > \"$2\"\n");
        QFile::setPermissions(env.programFolder() + QStringLiteral("/tool"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DesktopLauncher launcher(env.folder());
        const StartResult result =
            launcher.startDetached(QStringLiteral("tool"), {QStringLiteral("ran"), marker});
        QVERIFY(result);
        QVERIFY(result.error.isEmpty());
        const auto written = [&marker] {
            QFile file(marker);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE(written(), QByteArray("ran\n"));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
