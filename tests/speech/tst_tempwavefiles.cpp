#include "FakeSpeechControl.h"
#include "TestEnvironment.h"

#include "speaking/TempWaveFiles.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
}

} // namespace

class TestTempWaveFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void names_data();
    void names();
    void rounding_data();
    void rounding();
    void numbersStayInRange();
    void secondVoiceFile();
    void deletesOnlyTemporaryFiles();

private:
    TestEnvironment m_env;
    QTemporaryDir m_cache;
};

void TestTempWaveFiles::initTestCase()
{
    QVERIFY(m_cache.isValid());
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    QCOMPARE(TempWaveFolder(), m_cache.path() + "/Parlora/Parlora");
}

void TestTempWaveFiles::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");

    QTest::newRow("0") << "temp.0.wav" << true;
    QTest::newRow("42") << "temp.42.wav" << true;
    QTest::newRow("9999") << "temp.9999.wav" << true;
    QTest::newRow("10000") << "temp.10000.wav" << false;
    QTest::newRow("leading zero") << "temp.01.wav" << false;
    QTest::newRow("no number") << "temp.wav" << false;
    QTest::newRow("empty number") << "temp..wav" << false;
    QTest::newRow("sign") << "temp.-1.wav" << false;
    QTest::newRow("letters") << "temp.1a.wav" << false;
    QTest::newRow("capital T") << "Temp.1.wav" << false;
    QTest::newRow("capital extension") << "temp.1.WAV" << false;
    QTest::newRow("prefix") << "mytemp.1.wav" << false;
    QTest::newRow("suffix") << "temp.1.wav.bak" << false;
    QTest::newRow("user's own") << "Ansage.wav" << false;
}

void TestTempWaveFiles::names()
{
    QFETCH(QString, name);
    QFETCH(bool, temporary);
    QCOMPARE(IsTempWaveFileName(name), temporary);
}

void TestTempWaveFiles::rounding_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("result");

    QTest::newRow("r 0 gives low") << 0.0 << 0 << 9999 << 0;
    QTest::newRow("r below 1 gives high") << std::nextafter(1.0, 0.0) << 0 << 9999 << 9999;
    QTest::newRow("0.5 down to even") << 0.125 << 0 << 4 << 0;
    QTest::newRow("1.5 up to even") << 0.375 << 0 << 4 << 2;
    QTest::newRow("2.5 down to even") << 0.625 << 0 << 4 << 2;
    QTest::newRow("3.5 up to even") << 0.875 << 0 << 4 << 4;
    QTest::newRow("below half") << 0.3 << 0 << 10 << 3;
    QTest::newRow("above half") << 0.46 << 0 << 10 << 5;
    QTest::newRow("-2.5 to even") << 0.125 << -3 << 1 << -2;
    QTest::newRow("-1.5 to even") << 0.375 << -3 << 1 << -2;
    QTest::newRow("r of 1 taken as just below") << 1.0 << 0 << 9999 << 9999;
    QTest::newRow("negative r taken as 0") << -0.5 << 0 << 9999 << 0;
    QTest::newRow("full 32-bit span")
        << std::nextafter(1.0, 0.0) << -2147483647 - 1 << 2147483647 << 2147483647;
}

void TestTempWaveFiles::rounding()
{
    QFETCH(double, r);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, result);
    QCOMPARE(ScaleToRange(r, low, high), result);
}

void TestTempWaveFiles::numbersStayInRange()
{
    // Every seed the time of day can give.
    QList<int> counts(10000, 0);
    for (quint32 seed = 0; seed < 86400; ++seed) {
        const qint32 n = RandomInRange(0, 9999, seed);
        QVERIFY2(n >= 0 && n <= 9999, qPrintable(QString::number(n)));
        ++counts[n];
    }
    QVERIFY(counts.first() > 0);
    QVERIFY(counts.last() > 0);
    const qint32 now = RandomInRange(0, 9999);
    QVERIFY(now >= 0 && now <= 9999);
}

void TestTempWaveFiles::secondVoiceFile()
{
    QDir(TempWaveFolder()).removeRecursively();
    FakeSpeechControl voice2;
    qint32 number = -1;
    const QString path = SetSecondVoiceControlFilename(voice2, number);
    QVERIFY(number >= 0 && number <= 9999);
    QCOMPARE(path, TempWaveFileName(number));
    QCOMPARE(voice2.callsNamed("SetOutputFile"), QStringList{"SetOutputFile(" + path + ")"});
    QVERIFY(QFileInfo(path).absolutePath() == TempWaveFolder());
    QVERIFY(QFileInfo(TempWaveFolder()).isDir());
    QVERIFY(!path.startsWith(m_env.programFolder()));
}

void TestTempWaveFiles::deletesOnlyTemporaryFiles()
{
    const QString folder = TempWaveFolder();
    QVERIFY(QDir().mkpath(folder));
    const QStringList temporary = {"temp.0.wav", "temp.17.wav", "temp.9999.wav"};
    const QStringList others = {"temp.wav",    "temp.10000.wav", "Temp.1.wav",
                                "temp.01.wav", "Ansage.wav",     "temp.2.wav.part"};
    for (const QString &name : temporary + others)
        touch(folder + u'/' + name);
    QVERIFY(QDir(folder).mkdir("temp.1.wav"));
    touch(folder + "/temp.1.wav/temp.3.wav");
    // A link named like ours, pointing at the user's file.
    touch(m_cache.path() + "/mine.wav");
    QVERIFY(QFile::link(m_cache.path() + "/mine.wav", folder + "/temp.5.wav"));
    // The program folder is none of ours any more.
    touch(m_env.programFolder() + "/temp.4.wav");

    QCOMPARE(DeleteAllWaveFiles(), int(temporary.size()));

    for (const QString &name : temporary)
        QVERIFY2(!QFileInfo::exists(folder + u'/' + name), qPrintable(name));
    for (const QString &name : others)
        QVERIFY2(QFileInfo::exists(folder + u'/' + name), qPrintable(name));
    QVERIFY(QFileInfo(folder + "/temp.1.wav").isDir());
    QVERIFY(QFileInfo::exists(folder + "/temp.1.wav/temp.3.wav"));
    QVERIFY(QFileInfo(folder + "/temp.5.wav").isSymLink());
    QVERIFY(QFileInfo::exists(m_cache.path() + "/mine.wav"));
    QVERIFY(QFileInfo::exists(m_env.programFolder() + "/temp.4.wav"));

    // A missing folder is no failure.
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(DeleteAllWaveFiles(), 0);
}

QTEST_GUILESS_MAIN(TestTempWaveFiles)
#include "tst_tempwavefiles.moc"
