// novafetch: looks for a newer version of a product in the maker's update feed.
//   novafetch [--text] <product> <version>
// It never downloads or runs anything: a new version is shown with a link to its page.
#include "i18n/TextLookup.h"
#include "novafetch/NovafetchWindow.h"
#include "novafetch/UpdateCheck.h"
#include "platform/Launcher.h"
#include "program/ProgramFolder.h"
#include "program/ProgramName.h"
#include "settings/NativeSettings.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool printed = !arguments.isEmpty() && arguments.first() == u"--text";
    if (printed) {
        arguments.removeFirst();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen"); // printing needs no display
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(ProgramName);
    QCoreApplication::setApplicationName(ProgramName);

    const ProgramFolder folder = ProgramFolder::ofExecutable();
    NativeSettings settings;
    TextLookup texts(folder);
    texts.ReadLanguageSetting(settings);
    if (arguments.size() != 2) {
        const QByteArray usage =
            texts.GetLanguageString(QStringLiteral("novafetch_usage")).toLocal8Bit();
        std::fprintf(stderr, "%s\n",
                     usage.isEmpty() ? "parlora-novafetch [--text] product version"
                                     : usage.constData());
        return 2;
    }
    UpdateCheck check(texts);
    if (printed) {
        const UpdateOutcome outcome = check.checkAndWait(arguments.at(0), arguments.at(1));
        QString text = outcome.message + u'\n';
        if (!outcome.notes.isEmpty())
            text += u'\n' + outcome.notes + u'\n';
        // Percent-encoded: no character of the link reaches the terminal as it is.
        if (outcome.link.isValid())
            text += outcome.link.toString(QUrl::FullyEncoded) + u'\n';
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return outcome.kind == UpdateOutcome::Failed ? 1 : 0;
    }
    DesktopLauncher launcher(folder);
    NovafetchWindow window(texts, launcher);
    QObject::connect(&check, &UpdateCheck::finished, &window, &NovafetchWindow::showOutcome);
    window.showChecking(arguments.at(0));
    window.show();
    check.start(arguments.at(0), arguments.at(1));
    return app.exec();
}
