#include "app/Main.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QMainWindow>
#include <memory>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString commandLine = CommandLineText(arguments);

    // "-setup" shows nothing, so it must also work without a display.
    std::unique_ptr<QCoreApplication> app;
    if (commandLine == u"-setup")
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Parlora"));
    QCoreApplication::setApplicationName(QStringLiteral("Parlora"));

    QtPrompts prompts;
    std::unique_ptr<QMainWindow> window;
    const auto openStartWindow = [&](const QString &) {
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Parlora"));
        window->show();
    };
    if (Main(commandLine, prompts, openStartWindow) == StartOutcome::Ended)
        return 0;
    return app->exec();
}
