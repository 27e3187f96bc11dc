// The system report: each fact from its source, the window's Copy and Save, and the program
// printing it.
#include "AccessibleControls.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "ScriptedPrompts.h"
#include "sysinfo/SysinfoWindow.h"
#include "sysinfo/SystemReport.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <espeak-ng/speak_lib.h>

namespace
{
// The value of "  label: value" in the section `title` of a report.
QString Line(const QString &report, const QString &title, const QString &label)
{
    // Lines that do not start with a blank are section titles, and each one decides whether the
    // lines that follow belong to the wanted section.
    bool inSection = false;
    for (const QString &line : report.split(u'\n')) {
        if (!line.startsWith(u' '))
            inSection = line == title;
        else if (inSection && line.startsWith(QStringLiteral("  ") + label + QStringLiteral(": ")))
            return line.mid(label.size() + 4);
    }
    // A marker no real value has, so a missing line fails the comparison and does not read as
    // empty.
    return QStringLiteral("<missing>");
}
} // namespace

class TestSysinfo : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // env is declared above texts, so the folder exists when texts is built.
    TextLookup texts{env.folder()};
    // Stands in for /proc: initTestCase() writes cpuinfo and meminfo here, and sources() points
    // the report at it.
    QTemporaryDir proc;

    // Fixed sources, so each line of the report has a known value. The settings file is named in
    // env's program folder but never written, hence "(not written yet)" in the expected report.
    ReportSources sources() const
    {
        ReportSources s;
        s.programFolder = QStringLiteral("/opt/parlora");
        s.dataFolder = QStringLiteral("/opt/share/parlora");
        s.distributorSettings = QStringLiteral("/etc/opt/parlora/shareware.ini");
        s.settingsFile = env.programFolder() + QStringLiteral("/Parlora.conf");
        s.cacheFolder = env.programFolder() + QStringLiteral("/cache/Parlora/Parlora");
        // Voices and sound are callables; missingSourcesSayUnknown replaces them with null or with
        // an answer that has no outputs.
        s.voiceCount = [] { return 262; };
        s.sound = [] {
            return SoundReport{QStringLiteral("PulseAudio (on PipeWire 0.3.65)"),
                               {QStringLiteral("Null Output"), QStringLiteral("Speakers")},
                               QStringLiteral("Speakers")};
        };
        s.procFolder = proc.path();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        texts.SetCurrentLanguage(QStringLiteral("english"));
        QFile cpu(proc.path() + QStringLiteral("/cpuinfo"));
        QVERIFY(cpu.open(QIODevice::WriteOnly));
        // The report takes the Processor line from the "model name" entry.
        cpu.write("processor\t: 0\nvendor_id\t: Test\nmodel name\t: Test CPU @ 3.00GHz\n");
        cpu.close();
        QFile mem(proc.path() + QStringLiteral("/meminfo"));
        QVERIFY(mem.open(QIODevice::WriteOnly));
        // 16777216 kB / 1024 gives 16384 MiB and 8388608 kB gives 8192 MiB. MemFree is 1 kB, so
        // the expected "Memory available" shows it comes from MemAvailable.
        mem.write("MemTotal:       16777216 kB\nMemFree:  1 kB\nMemAvailable:    8388608 kB\n");
    }

    void reportHoldsEachFact()
    {
        const QString report = ReportText(BuildSystemReport(sources()));
        const char *dataPath = nullptr;
        // eSpeak's version string; dataPath only receives the data folder and is not used.
        const QString espeak = QString::fromLatin1(espeak_Info(&dataPath));
        const struct {
            const char *section;
            const char *label;
            QString value;
        } expected[] = {
            {"System", "Operating system", QSysInfo::prettyProductName()},
            {"System", "Kernel", QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion()},
            {"Processor and memory", "Processor", QStringLiteral("Test CPU @ 3.00GHz")},
            {"Processor and memory", "Memory", QStringLiteral("16384 MiB")},
            {"Processor and memory", "Memory available", QStringLiteral("8192 MiB")},
            {"Software", "Parlora", QStringLiteral("1.3.2")},
            {"Software", "Qt", QString::fromLatin1(qVersion())},
            {"Software", "eSpeak NG", espeak},
            {"Software", "Voices", QStringLiteral("262")},
            {"Sound", "Sound server", QStringLiteral("PulseAudio (on PipeWire 0.3.65)")},
            {"Sound", "Default output", QStringLiteral("Speakers")},
            {"Parlora", "Program folder", QStringLiteral("/opt/parlora")},
            {"Parlora", "Data folder", QStringLiteral("/opt/share/parlora")},
            {"Parlora", "Distributor settings", QStringLiteral("/etc/opt/parlora/shareware.ini")},
            {"Parlora", "Settings file",
             env.programFolder() + QStringLiteral("/Parlora.conf (not written yet)")},
            {"Parlora", "Cache folder",
             env.programFolder() + QStringLiteral("/cache/Parlora/Parlora")},
        };
        // QCOMPARE returns at the first wrong line and names the values it compared.
        for (const auto &e : expected)
            QCOMPARE(Line(report, QString::fromLatin1(e.section), QString::fromLatin1(e.label)),
                     e.value);
        QVERIFY(!espeak.isEmpty());
        // Each output has its own line, in the order the sound source gave them.
        QVERIFY(report.contains(QStringLiteral("  Output: Null Output\n  Output: Speakers\n")));
        // Only the presence of the Desktop line is checked, since its value depends on the
        // machine.
        QVERIFY(Line(report, QStringLiteral("Desktop session"), QStringLiteral("Desktop")) !=
                QStringLiteral("<missing>"));
        // Free space of the nearest folder that exists, in MiB, as the file system tells it.
        const qint64 free = QStorageInfo(env.programFolder()).bytesAvailable() / (1024 * 1024);
        const qint64 shown =
            Line(report, QStringLiteral("Parlora"), QStringLiteral("Free space there"))
                .section(u' ', 0, 0)
                .toLongLong();
        // Free space can change between the report and this read, so up to 64 MiB of difference is
        // allowed; the message shows the reported number.
        QVERIFY2(qAbs(shown - free) <= 64, qPrintable(QString::number(shown)));
    }

    void missingSourcesSayUnknown()
    {
        // A proc folder that does not exist, no voice counter, and a sound server with no outputs
        // and no default.
        ReportSources bare = sources();
        bare.procFolder = proc.path() + QStringLiteral("/gone");
        bare.voiceCount = nullptr;
        bare.sound = [] { return SoundReport{QStringLiteral("no sound server answers"), {}, {}}; };
        const QString report = ReportText(BuildSystemReport(bare));
        QCOMPARE(Line(report, QStringLiteral("Processor and memory"), QStringLiteral("Processor")),
                 QStringLiteral("unknown"));
        QCOMPARE(Line(report, QStringLiteral("Processor and memory"), QStringLiteral("Memory")),
                 QStringLiteral("unknown"));
        QCOMPARE(Line(report, QStringLiteral("Software"), QStringLiteral("Voices")),
                 QStringLiteral("unknown"));
        QCOMPARE(Line(report, QStringLiteral("Sound"), QStringLiteral("Default output")),
                 QStringLiteral("none"));
        // With no outputs, a single "Output" line says none.
        QCOMPARE(Line(report, QStringLiteral("Sound"), QStringLiteral("Output")),
                 QStringLiteral("none"));
    }

    void windowCopiesAndSaves()
    {
        // ScriptedPrompts answers the save dialog with the paths queued by answerSave.
        ScriptedPrompts prompts;
        const QString report = ReportText(BuildSystemReport(sources()));
        SysinfoWindow window(report, texts, prompts);
        window.show();
        QCOMPARE(AccessibleControls::Unnamed(&window), QStringList()); // for a screen reader
        const auto button = [&window](const char *name) {
            return window.findChild<QPushButton *>(QLatin1String(name));
        };
        auto *status = window.findChild<QLabel *>(QStringLiteral("lblStatus"));
        QCOMPARE(window.windowTitle(), texts.GetLanguageString(QStringLiteral("sysinfo_caption")));

        QTest::mouseClick(button("cmdCopy"), Qt::LeftButton);
        // Copy puts the whole report, unchanged, on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), report);
        QCOMPARE(status->text(), texts.GetLanguageString(QStringLiteral("sysinfo_copied")));

        const QString path = env.programFolder() + QStringLiteral("/report.txt");
        prompts.answerSave(path);
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Saved as UTF-8, byte for byte the shown report.
        QCOMPARE(QString::fromUtf8(saved.readAll()), report);
        QVERIFY(status->text().contains(path));

        // Below a plain file: nothing is written, and the window says why.
        prompts.answerSave(path + QStringLiteral("/below.txt"));
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QVERIFY(!QFile::exists(path + QStringLiteral("/below.txt")));
        QVERIFY(status->text().startsWith(
            texts.GetLanguageString(QStringLiteral("sysinfo_save_failed")).section(u'%', 0, 0)));

        // A cancelled dialog does nothing.
        const QString before = status->text();
        // An empty answer stands for a cancelled dialog.
        prompts.answerSave(QString());
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QCOMPARE(status->text(), before);
        // Every queued answer was used, so no click went unanswered.
        QCOMPARE(prompts.pending(), 0);
    }

    // The program itself, as the error report starts it for printing.
    void programPrintsTheReport()
    {
        QProcess sysinfo;
        // --text makes the program print the report to standard output.
        sysinfo.start(QStringLiteral(PARLORA_RUNTIME_DIR "/sysinfo"), {QStringLiteral("--text")});
        QVERIFY(sysinfo.waitForFinished(60000));
        QCOMPARE(sysinfo.exitCode(), 0);
        const QString report = QString::fromLocal8Bit(sysinfo.readAllStandardOutput());
        for (const char *title :
             {"System", "Desktop session", "Processor and memory", "Software", "Sound", "Parlora"})
            QVERIFY2(report.contains(u'\n' + QLatin1String(title) + u'\n'), title);
        const QString voices = Line(report, QStringLiteral("Software"), QStringLiteral("Voices"));
        // The printed count must match what the engine itself reports.
        QCOMPARE(voices.toInt(), int(EspeakSpeechControl(SpeechEngine::shared()).VoiceCount()));
        QVERIFY(voices.toInt() > 0);
        // The program folder is given as a canonical path, so the runtime folder is resolved
        // before comparing.
        QCOMPARE(Line(report, QStringLiteral("Parlora"), QStringLiteral("Program folder")),
                 QDir(QStringLiteral(PARLORA_RUNTIME_DIR)).canonicalPath());
        // The sound lines are checked only when the test run has started its own sound server.
        if (SoundServerRequired()) {
            // The test command's own server with its null sink.
            QVERIFY(Line(report, QStringLiteral("Sound"), QStringLiteral("Sound server"))
                        .contains(QStringLiteral("pulse"), Qt::CaseInsensitive));
            QVERIFY(Line(report, QStringLiteral("Sound"), QStringLiteral("Default output")) !=
                    QStringLiteral("none"));
        }
    }

    void programRefusesOtherSwitches()
    {
        QProcess sysinfo;
        sysinfo.start(QStringLiteral(PARLORA_RUNTIME_DIR "/sysinfo"), {QStringLiteral("-x")});
        QVERIFY(sysinfo.waitForFinished(30000));
        // An unknown switch ends the program with code 2 and nothing on standard output.
        QCOMPARE(sysinfo.exitCode(), 2);
        QVERIFY(sysinfo.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(TestSysinfo)
#include "tst_sysinfo.moc"
