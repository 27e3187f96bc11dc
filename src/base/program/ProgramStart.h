#pragma once

#include <functional>
#include <QString>

class Prompts;
class Settings;
class TextLookup;

enum class StartOutcome {
    Ended,   // a maintenance switch did its work; the program ends without a window
    Running, // the start-up window is open; run the event loop
};

// The program's start: reads the interface language, serves "-fix", "-uninst" and "-setup",
// and otherwise opens the start-up window through `openStartWindow`, which gets the
// command line for the main window.
StartOutcome Main(const QString &commandLine, Settings &settings, TextLookup &texts,
                  Prompts &prompts, const std::function<void(const QString &)> &openStartWindow);
