// The error report keeps the keyboard on a desktop whose window manager gives new windows the
// focus: the system report it starts opens beside it, and Enter still means Ignore. Runs on a
// display of its own (Xvfb) with openbox, the real system report tool and real keys (xdotool).
#include "dialogs/DialogErrorReporter.h"
#include "errors/ErrorRecord.h"
#include "i18n/TextLookup.h"
#include "platform/Launcher.h"
#include "settings/MemorySettings.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace
{

pid_t Spawn(const QStringList &command)
{
    std::vector<QByteArray> bytes;
    for (const QString &part : command)
        bytes.push_back(part.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &part : bytes)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

void End(pid_t &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// An X display of the test's own (Xvfb) with openbox, which focuses every new window that
// does not ask otherwise. Started before the application connects to it.
struct PrivateDesktop {
    pid_t server = -1;
    pid_t windowManager = -1;
    QString why; // empty once it runs

    bool start(const QString &folder)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            why = QStringLiteral("Xvfb or openbox is not installed");
            return false;
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            why = QStringLiteral("no pipe for Xvfb");
            return false;
        }
        server =
            Spawn({xvfb, QStringLiteral("-displayfd"), QString::number(ready[1]),
                   QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ::close(ready[1]);
        char number[16] = {};
        const ssize_t got = server > 0 ? ::read(ready[0], number, sizeof number - 1) : -1;
        ::close(ready[0]);
        if (got <= 0) {
            why = QStringLiteral("Xvfb did not start");
            return false;
        }
        qputenv("DISPLAY", ":" + QByteArray(number).trimmed());
        // openbox runs its start-up command once it manages the screen.
        const QString managed = folder + QStringLiteral("/managed");
        windowManager = Spawn(
            {openbox, QStringLiteral("--startup"), QStringLiteral("/usr/bin/touch ") + managed});
        for (int i = 0; i < 200 && !QFile::exists(managed); ++i)
            ::usleep(50000);
        if (!QFile::exists(managed)) {
            why = QStringLiteral("openbox did not start");
            return false;
        }
        return true;
    }
    ~PrivateDesktop()
    {
        End(windowManager);
        End(server);
    }
};

// What xdotool prints for `arguments`, or nothing.
QString Xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class TestErrorReportFocus : public QObject
{
    Q_OBJECT
    const TestEnvironment &env;
    const QString desktopMissing;

public:
    TestErrorReportFocus(const TestEnvironment &environment, const QString &why)
        : env(environment), desktopMissing(why)
    {
    }

private Q_SLOTS:
    void enterStillIgnoresOnceTheSystemReportShows()
    {
        QVERIFY2(desktopMissing.isEmpty(), qPrintable(desktopMissing));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is not installed");
        // The built program folder: its system report tool is the one the report starts.
        TextLookup texts(ProgramFolder(QStringLiteral(PARLORA_RUNTIME_DIR)));
        MemorySettings settings;
        texts.ReadLanguageSetting(settings);
        const QString caption = texts.GetLanguageString(QStringLiteral("sysinfo_caption"));
        DesktopLauncher launcher(texts.programFolder());
        DialogErrorReporter reporter(launcher, texts);

        // The user waits for the system report to show, then presses Enter.
        QString toolWindow;
        bool pressed = false;
        QTimer user;
        user.setInterval(100);
        connect(&user, &QTimer::timeout, &user, [&] {
            if (toolWindow.isEmpty()) {
                toolWindow =
                    Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), QStringLiteral("^%1$").arg(caption)})
                        .section(u'\n', 0, 0);
                return;
            }
            if (!pressed) {
                // Let the window manager settle whom it gives the focus.
                QTest::qWait(500);
                Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                pressed = true;
            }
        });
        user.start();
        bool ignored = true;
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, &stuck, [&] {
            ignored = false;
            if (QWidget *report = QApplication::activeModalWidget())
                report->close();
            else if (QWidget *shown = QApplication::topLevelWidgets().value(0))
                shown->close();
        });
        stuck.start(30000);
        reporter.showError(ErrorRecord{0, QStringLiteral("Keine Soundkarte installiert.")});
        user.stop();
        stuck.stop();

        const QString toolPid = toolWindow.isEmpty()
                                    ? QString()
                                    : Xdotool({QStringLiteral("getwindowpid"), toolWindow});
        if (toolPid.toInt() > 0)
            ::kill(pid_t(toolPid.toInt()), SIGTERM);
        QVERIFY2(!toolWindow.isEmpty(), "the system report did not show");
        QVERIFY2(pressed, "Enter was not pressed");
        QVERIFY2(ignored, "Enter did not reach the report's Ignore");
    }
};

int main(int argc, char **argv)
{
    TestEnvironment env;
    PrivateDesktop desktop;
    desktop.start(env.programFolder());
    if (desktop.why.isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestErrorReportFocus test(env, desktop.why);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreportfocus.moc"
