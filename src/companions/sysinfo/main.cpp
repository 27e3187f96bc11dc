// sysinfo: the system report for bug reports. "-s" shows it in a window that does not take
// the focus, "--text" prints it.
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "program/ProgramFolder.h"
#include "program/ProgramName.h"
#include "settings/NativeSettings.h"
#include "speaking/TempWaveFiles.h"
#include "sysinfo/SysinfoWindow.h"
#include "sysinfo/SystemReport.h"
#include "widgets/QtPrompts.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace
{
QString Report()
{
    ReportSources sources;
    const ProgramFolder folder = ProgramFolder::ofExecutable();
    sources.programFolder = folder.path();
    sources.dataFolder = folder.data();
    sources.distributorSettings = folder.distributorFile(QStringLiteral("shareware.ini"));
    sources.settingsFile = NativeSettings::location();
    sources.cacheFolder = TempWaveFolder();
    sources.voiceCount = [] { return int(SpeechEngine::shared()->voices().size()); };
    sources.sound = CurrentSound;
    return ReportText(BuildSystemReport(sources));
}
} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("-s");
    if (mode != u"-s" && mode != u"--text") {
        std::fprintf(stderr, "usage: parlora-sysinfo [-s | --text]\n");
        return 2;
    }
    // Printing needs no display.
    if (mode == u"--text" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(ProgramName);
    QCoreApplication::setApplicationName(ProgramName);

    const QString report = Report();
    if (mode == u"--text") {
        const QByteArray bytes = report.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    NativeSettings settings;
    TextLookup texts(ProgramFolder::ofExecutable());
    texts.ReadLanguageSetting(settings);
    QtPrompts prompts;
    SysinfoWindow window(report, texts, prompts);
    // The error report starts it and keeps the keyboard: Enter there means Ignore. The window
    // manager is asked not to give it the focus; a click does.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    return app.exec();
}
