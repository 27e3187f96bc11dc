#pragma once

#include <functional>
#include <QLocale>

class ErrorReporter;
class Launcher;
class Prompts;
class Settings;
class SoundCheck;
class SpeechControl;
class TextLookup;

// What the main window is given: the program's settings and texts, the seams that tests
// answer, and the two speech controls. The program folder comes with the texts.
struct MainWindowServices {
    Settings &settings;
    TextLookup &texts;
    Prompts &prompts;
    Launcher &launcher;
    ErrorReporter &errorReporter;
    SpeechControl &voice;   // speaks to the sound device
    SpeechControl &voice2;  // renders the same speech into a WAV file
    SoundCheck &soundCheck; // whether there is a sound output
    // The system's locale: the voices of its language lead the voice list.
    QLocale locale = QLocale::system();
};
