#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Prompts;
class Settings;
class TextLookup;

enum class StartOutcome {
    Ended,   // a maintenance switch did its work; the program ends without a window
    Running, // the start-up window is open; run the event loop
};

// The command line as one text: the program's arguments joined with single blanks.
QString CommandLineText(const QStringList &arguments);

// The program's start: reads the interface language, serves "-fix", "-uninst" and "-setup",
// and otherwise opens the start-up window through `openStartWindow`, which gets the
// command line for the main window.
StartOutcome Main(const QString &commandLine, Settings &settings, TextLookup &texts,
                  Prompts &prompts, const std::function<void(const QString &)> &openStartWindow);
