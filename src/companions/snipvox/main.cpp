// snipvox: reads the clipboard aloud with the voice last chosen in Parlora. A second start
// hands over to the running one, which reads the clipboard anew.
#include "common/SingleInstance.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "program/ProgramFolder.h"
#include "program/ProgramName.h"
#include "settings/NativeSettings.h"
#include "snipvox/SnipvoxSession.h"
#include "snipvox/SnipvoxWindow.h"

#include <QApplication>
#include <QClipboard>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(ProgramName);
    QCoreApplication::setApplicationName(ProgramName);

    // Before the speech engine starts: a second start only passes the word on.
    SingleInstance instance(SingleInstance::NameFor(QStringLiteral("snipvox")));
    if (instance.start("speak") == SingleInstance::Role::HandedOver)
        return 0;

    NativeSettings settings;
    TextLookup texts(ProgramFolder::ofExecutable());
    texts.ReadLanguageSetting(settings);
    EspeakSpeechControl voice(SpeechEngine::shared());
    SnipvoxSession session(voice, settings, texts,
                           [] { return QGuiApplication::clipboard()->text(); });
    SnipvoxWindow window(session, texts);
    QObject::connect(&voice, &SpeechControl::WordPosition, &window,
                     [&window](qint32, qint32, qint32 byteOffset) { window.markWord(byteOffset); });
    QObject::connect(&instance, &SingleInstance::messageReceived, &window,
                     [&window, &session](const QByteArray &message) {
                         if (message != "speak")
                             return;
                         window.showNormal();
                         window.raise();
                         window.activateWindow();
                         session.SpeakClipboard();
                     });
    window.show();
    session.SpeakClipboard();
    return app.exec();
}
