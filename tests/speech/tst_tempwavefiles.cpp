/*
 * Checks how temporary wave files are named, numbered, created and deleted, against a cache folder
 * that initTestCase points into a QTemporaryDir by setting XDG_CACHE_HOME. Qt Test runs
 * initTestCase first, so every later TempWaveFolder call already resolves under that directory.
 * The name and rounding tests are pure data checks. The others go through SpeakingSession or
 * TempWaveStore and share one cache root, which is why several of them wipe it before they start.
 * Together they show that deleteFiles removes only plain files whose names IsTempWaveFileName
 * accepts, and never links, directories or the user's own files.
 */
#include "FakeSpeechControl.h"
#include "settings/MemorySettings.h"
#include "speaking/SpeakingSession.h"
#include "speaking/TempWaveFiles.h"
#include "TestEnvironment.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

void touch(const QString &path)
{
    // Opening for writing truncates an existing file, so every touched file holds exactly the four
    // bytes written below; twoCopiesKeepTheirOwnFiles and filesAreCreatedNew compare sizes against
    // that 4.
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
    void twoCopiesKeepTheirOwnFiles();
    void filesAreCreatedNew();
    void deletesOnlyTemporaryFiles();
    void endedCopiesAreDeleted();

private:
    // Supplies folder() for the sessions and programFolder(), the place where temporary files must
    // no longer appear.
    TestEnvironment m_env;
    // In-memory settings handed to each SpeakingSession.
    MemorySettings m_settings;
    // Becomes the cache home: its path is the base of TempWaveFolder and also holds the link
    // targets used below.
    QTemporaryDir m_cache;
};

void TestTempWaveFiles::initTestCase()
{
    QVERIFY(m_cache.isValid());
    qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    // The expected path is built on the cache home, so this also proves the environment change
    // took effect.
    QCOMPARE(TempWaveFolder(), m_cache.path() + "/Parlora/Parlora");
}

void TestTempWaveFiles::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");

    // Accepted names are lowercase "temp.", then a decimal number from 0 to 9999 with no leading
    // zero (a lone 0 is allowed), then lowercase ".wav" at the very end; every other row breaks
    // one of these.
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

    // As the row names show, ScaleToRange maps r to low + r·(high − low) and rounds half to even:
    // r 0.375 over 0..4 gives 1.5, which rounds to 2, and r 0.125 over −3..1 gives −3 + 0.5 =
    // −2.5, which rounds to −2.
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
    // r is clamped into [0, 1): an r of 1.0 acts like the largest double below 1, and a negative r
    // acts like 0.
    QTest::newRow("r of 1 taken as just below") << 1.0 << 0 << 9999 << 9999;
    QTest::newRow("negative r taken as 0") << -0.5 << 0 << 9999 << 0;
    // Here high − low is 4294967295, which does not fit in an int, so this row catches a span
    // computed in 32-bit arithmetic.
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
    // There are 86400 seconds in a day; the counts show that these seeds reach both 0 and 9999.
    for (quint32 seed = 0; seed < 86400; ++seed) {
        const qint32 n = RandomInRange(0, 9999, seed);
        QVERIFY2(n >= 0 && n <= 9999, qPrintable(QString::number(n)));
        ++counts[n];
    }
    QVERIFY(counts.first() > 0);
    QVERIFY(counts.last() > 0);
    // The overload without a seed must keep to the range as well.
    const qint32 now = RandomInRange(0, 9999);
    QVERIFY(now >= 0 && now <= 9999);
}

void TestTempWaveFiles::secondVoiceFile()
{
    // Removes what earlier tests left, so this session's copy folder is made fresh.
    QDir(TempWaveFolder()).removeRecursively();
    FakeSpeechControl voice, voice2;
    SpeakingSession session(voice, voice2, m_settings, m_env.folder());
    // Named at the start, made by the first Speak.
    session.SetSecondVoiceControlFilename();
    // SetSecondVoiceControlFilename only names the path; the file itself appears during the first
    // SpeakText.
    QVERIFY(!QFileInfo::exists(session.TempWavePath()));
    session.SpeakText({.text = QStringLiteral("Hallo"), .voice = 1, .speed = 175, .volume = 100});
    const QString path = session.TempWavePath();
    QVERIFY(session.TempWaveNumber() >= 0 && session.TempWaveNumber() <= 9999);
    QCOMPARE(QFileInfo(path).fileName(),
             QStringLiteral("temp.%1.wav").arg(session.TempWaveNumber()));
    // The second voice control renders into exactly this path.
    QCOMPARE(voice2.OutputFile(), path);
    // In a folder of this copy's own, made new and empty.
    const QFileInfo folder(QFileInfo(path).path());
    QCOMPARE(folder.path(), TempWaveFolder());
    QVERIFY(folder.fileName().startsWith(QStringLiteral("copy-")));
    QCOMPARE(QFileInfo(path).size(), 0);
    // Temporary files no longer land in the program folder.
    QVERIFY(!path.startsWith(m_env.programFolder()));
    // The rendering keeps the disk from filling up.
    QCOMPARE(voice2.fileReserve(), TempWaveReserve(folder.filePath()));
    // The reserve must be positive and at most 1 GiB (1 << 30 bytes).
    QVERIFY(voice2.fileReserve() > 0 && voice2.fileReserve() <= qint64(1) << 30);
}

// Two copies of the program, each with its session: neither shares or deletes the other's
// files, also when both draw their number in the same second.
void TestTempWaveFiles::twoCopiesKeepTheirOwnFiles()
{
    FakeSpeechControl voiceA, voiceA2, voiceB, voiceB2;
    SpeakingSession first(voiceA, voiceA2, m_settings, m_env.folder());
    SpeakingSession second(voiceB, voiceB2, m_settings, m_env.folder());
    // Each copy clears its own files before naming one.
    first.DeleteAllWaveFiles();
    first.SetSecondVoiceControlFilename();
    const QString firstPath = voiceA2.OutputFile();
    touch(firstPath);
    // The second copy starts, draws and speaks, and is closed.
    second.DeleteAllWaveFiles();
    second.SetSecondVoiceControlFilename();
    const QString secondPath = voiceB2.OutputFile();
    // Two copies drawing at the same moment still get different paths.
    QVERIFY(secondPath != firstPath);
    touch(secondPath);
    // Deleting the second copy's files leaves the first copy's file in place, and its unchanged
    // size of 4 shows it was neither truncated nor made again.
    second.DeleteAllWaveFiles();
    QVERIFY(QFileInfo::exists(firstPath));
    QVERIFY(!QFileInfo::exists(secondPath));
    QCOMPARE(QFile(firstPath).size(), 4);
    first.DeleteAllWaveFiles();
    QVERIFY(!QFileInfo::exists(firstPath));
}

void TestTempWaveFiles::filesAreCreatedNew()
{
    TempWaveStore store;
    // The first call takes the number offered; the second finds 9998 taken and moves on to 9999.
    QCOMPARE(store.create(9998), std::optional<qint32>(9998));
    QCOMPARE(store.create(9998), std::optional<qint32>(9999));
    // A link planted under the next name is passed over, and what it points at left alone.
    touch(m_cache.path() + "/target.wav");
    QVERIFY(QFile::link(m_cache.path() + "/target.wav", store.fileName(0)));
    // Starting from 9998, the search passes 9998 and 9999, wraps to 0, skips 0 because a link
    // holds that name, and settles on 1.
    QCOMPARE(store.create(9998), std::optional<qint32>(1));
    // The link's target keeps its four bytes, so creating a file did not write through the link.
    QCOMPARE(QFile(m_cache.path() + "/target.wav").size(), 4);
    QCOMPARE(QFile(store.fileName(1)).size(), 0);
}

void TestTempWaveFiles::deletesOnlyTemporaryFiles()
{
    const QString root = TempWaveFolder();
    QDir(root).removeRecursively();
    TempWaveStore store;
    // A newly constructed store already has its own folder path.
    const QString own = store.folder();
    QVERIFY(!own.isEmpty());
    const QStringList temporary = {"temp.0.wav", "temp.17.wav", "temp.9999.wav"};
    const QStringList others = {"temp.wav",    "temp.10000.wav", "Temp.1.wav",
                                "temp.01.wav", "Ansage.wav",     "temp.2.wav.part"};
    // This copy's files, and those older versions left in the root itself.
    for (const QString &folder : {own, root}) {
        for (const QString &name : temporary + others)
            touch(folder + u'/' + name);
        // A directory named like a temporary file, with a matching file inside it, must survive:
        // deletion neither removes directories nor descends into them.
        QVERIFY(QDir(folder).mkdir("temp.1.wav"));
        touch(folder + "/temp.1.wav/temp.3.wav");
        // A link named like ours, pointing at the user's file.
        touch(m_cache.path() + "/mine.wav");
        QVERIFY(QFile::link(m_cache.path() + "/mine.wav", folder + "/temp.5.wav"));
    }
    // The program folder is none of ours any more.
    touch(m_env.programFolder() + "/temp.4.wav");

    // Three temporary names in each of the two folders give 6; the other names, the directory, its
    // content and the link are not counted.
    QCOMPARE(store.deleteFiles(), 2 * int(temporary.size()));

    for (const QString &folder : {own, root}) {
        for (const QString &name : temporary)
            QVERIFY2(!QFileInfo::exists(folder + u'/' + name), qPrintable(name));
        for (const QString &name : others)
            QVERIFY2(QFileInfo::exists(folder + u'/' + name), qPrintable(name));
        QVERIFY(QFileInfo(folder + "/temp.1.wav").isDir());
        QVERIFY(QFileInfo::exists(folder + "/temp.1.wav/temp.3.wav"));
        QVERIFY(QFileInfo(folder + "/temp.5.wav").isSymLink());
    }
    QVERIFY(QFileInfo::exists(m_cache.path() + "/mine.wav"));
    QVERIFY(QFileInfo::exists(m_env.programFolder() + "/temp.4.wav"));

    // A missing folder is no failure.
    QVERIFY(QDir(root).removeRecursively());
    TempWaveStore gone;
    QCOMPARE(gone.deleteFiles(), 0);
}

// The folders of copies that have ended (their lock is free, or there is none) go at the next
// start; those of running copies stay.
void TestTempWaveFiles::endedCopiesAreDeleted()
{
    const QString root = TempWaveFolder();
    QDir(root).removeRecursively();
    TempWaveStore running;
    // If create fails, value_or(-1) yields the name for -1 and the next check fails.
    touch(running.fileName(running.create(7).value_or(-1)));
    QVERIFY(QFileInfo::exists(running.fileName(7)));
    // Builds a copy's folder by hand, with an optional lock file and the given files.
    const auto makeCopy = [&](const QString &name, bool lock, const QStringList &files) {
        QVERIFY(QDir().mkpath(root + u'/' + name));
        if (lock)
            touch(root + u'/' + name + "/lock");
        for (const QString &file : files)
            touch(root + u'/' + name + u'/' + file);
    };
    makeCopy("copy-ended", true, {"temp.1.wav", "temp.2.wav"});
    makeCopy("copy-nolock", false, {"temp.3.wav"});
    makeCopy("copy-mine", true, {"temp.4.wav", "Ansage.wav"});
    // This folder has no lock and no files, and it is removed along with the ended copies.
    makeCopy(".new-abcdef", false, {});

    TempWaveStore starting;
    // Four files go, temp.1 to temp.4; lock files and removed folders do not add to the count.
    QCOMPARE(starting.deleteFiles(), 4);
    QVERIFY(!QFileInfo::exists(root + "/copy-ended"));
    QVERIFY(!QFileInfo::exists(root + "/copy-nolock"));
    QVERIFY(!QFileInfo::exists(root + "/.new-abcdef"));
    // Only our own files go: the user's stays, and with it the folder.
    QVERIFY(QFileInfo::exists(root + "/copy-mine/Ansage.wav"));
    QVERIFY(!QFileInfo::exists(root + "/copy-mine/temp.4.wav"));
    // The live store's file survives another store's cleanup.
    QVERIFY(QFileInfo::exists(running.fileName(7)));

    // A copy that closes takes its folder with it once it is empty; one that ended with files
    // in it leaves them to the next start.
    QString closed;
    {
        // A store whose folder is still empty removes that folder when it is destroyed.
        TempWaveStore closing;
        closed = closing.folder();
        QVERIFY(QFileInfo(closed).isDir());
    }
    QVERIFY(!QFileInfo::exists(closed));
    QString left;
    {
        TempWaveStore ending;
        left = ending.fileName(ending.create(3).value_or(-1));
    }
    QVERIFY(QFileInfo::exists(left));
    // The same store can clean again: this pass finds the ended store's one file and also removes
    // its folder.
    QCOMPARE(starting.deleteFiles(), 1);
    QVERIFY(!QFileInfo::exists(QFileInfo(left).path()));
    QVERIFY(QFileInfo::exists(running.fileName(7)));
}

QTEST_GUILESS_MAIN(TestTempWaveFiles)
#include "tst_tempwavefiles.moc"
