#pragma once

#include <QString>
#include <QStringList>

// The command line as one text: the program's arguments joined with single blanks. One
// argument, as a desktop entry's %f gives, comes through whole.
QString CommandLineText(const QStringList &arguments);

// What a command line asks of the main window's load: a text to put into the document
// ("*SPEAK*", spoken at once with "*GO*"), or a document to open.
struct CommandLineRequest {
    enum Kind { Nothing, Text, Document };
    Kind kind = Nothing;
    QString text; // Text: the command line without its markers
    bool speak = false;
    QString path; // Document: the command line as it stands, quotes included
};
CommandLineRequest ParseCommandLine(const QString &commandLine);
