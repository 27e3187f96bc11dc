#include "program/CommandLine.h"

namespace
{
const QString kSpeak = QStringLiteral("*SPEAK*");
const QString kGo = QStringLiteral("*GO*");
} // namespace

QString CommandLineText(const QStringList &arguments)
{
    return arguments.mid(1).join(u' ');
}

CommandLineRequest ParseCommandLine(const QString &commandLine)
{
    CommandLineRequest request;
    if (commandLine.contains(kSpeak)) {
        request.kind = CommandLineRequest::Text;
        request.text = QString(commandLine).remove(kSpeak);
        // "*GO*" counts where the command line has it, and goes after "*SPEAK*" went.
        request.speak = commandLine.contains(kGo);
        if (request.speak)
            request.text.remove(kGo);
        return request;
    }
    // The arguments come split by the caller (a shell, a desktop entry's %f): quotes that
    // reach the program belong to the name.
    request.path = commandLine;
    if (!request.path.isEmpty())
        request.kind = CommandLineRequest::Document;
    return request;
}
