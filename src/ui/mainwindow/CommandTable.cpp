/*
 * Builds the main window's fixed tables: its menu commands, the captions of the properties panel,
 * the voice filter entries and the screen reader texts. Each is an array in an unnamed namespace,
 * handed out as a std::span over it, so the views stay valid for the whole program.
 * UsedLanguageKeys walks them all after the message keys.
 */
#include "mainwindow/CommandTable.h"

#include "i18n/LanguageKeys.h"
#include "mainwindow/MainWindow.h"

namespace
{

// Marks a command with no shortcut; Form1::createMenus compares each row's shortcut with it to
// decide which actions go into m_shortcutActions.
constexpr QKeyCombination kNone = Qt::Key_unknown;

// clang-format off
const Command kCommands[] = {
    {"mnuFile", "mnuFile", nullptr, kNone, nullptr},
    {"mnuNew", "mnuNew", "mnuFile", Qt::CTRL | Qt::Key_N, &MainWindow::newDocument, false, 1, "new", "Neu"},
    {"mnuOpen", "mnuOpen", "mnuFile", Qt::CTRL | Qt::Key_O, &MainWindow::openDocument, false, 2, "open", "Öffnen"},
    {"mnuSave", "mnuSave", "mnuFile", Qt::CTRL | Qt::Key_S, &MainWindow::save, false, 3, "save", "Speichern"},
    {"mnuSaveAs", "mnuSaveAs", "mnuFile", kNone, &MainWindow::saveAs},
    {"mnuExport", "mnuExport", "mnuFile", Qt::CTRL | Qt::Key_E, &MainWindow::exportSpeech, true, 10, "export", "Exportieren"},
    {"mnuExportChapters", "mnuExportChapters", "mnuFile", Qt::CTRL | Qt::SHIFT | Qt::Key_E, &MainWindow::exportChapters},
    {"mnuClose", "mnuClose", "mnuFile", kNone, &MainWindow::exitProgram, true},

    {"mnuEdit", "mnuEdit", nullptr, kNone, nullptr},
    {"mnuCut", "mnuCut", "mnuEdit", Qt::CTRL | Qt::Key_X, &MainWindow::cut},
    {"mnuCopy", "mnuCopy", "mnuEdit", Qt::CTRL | Qt::Key_C, &MainWindow::copy},
    {"mnuPaste", "mnuPaste", "mnuEdit", Qt::CTRL | Qt::Key_V, &MainWindow::paste},
    {"mnuDelete", "mnuDelete", "mnuEdit", kNone, &MainWindow::deleteSelection},
    {"mnuGoToChapter", "mnuGoToChapter", "mnuEdit", Qt::CTRL | Qt::Key_G, &MainWindow::goToChapter, true},
    {"mnuLanguageSettings", "mnuLanguageSetting", "mnuEdit", kNone, &MainWindow::chooseLanguage, true},
    {"mnuProgramSettings", "mnuProgramSettings", "mnuEdit", kNone, &MainWindow::showProgramSettings},

    {"mnuAction", "mnuAction", nullptr, kNone, nullptr},
    {"mnuSpeak", "mnuSpeak", "mnuAction", Qt::Key_F5, &MainWindow::speak, false, 5, "speak", "Sprechen"},
    {"mnuStop", "mnuStop", "mnuAction", Qt::Key_F6, &MainWindow::stopSpeech, false, 6, "stop", "Stop"},
    {"mnuPause", "mnuPause", "mnuAction", Qt::Key_F7, &MainWindow::pause, false, 7, "pause", "Pause"},
    {"mnuSpeakFromCursor", "mnuSpeakFromCursor", "mnuAction", Qt::SHIFT | Qt::Key_F5, &MainWindow::speakFromCursor, true},
    {"mnuPreviousSentence", "mnuPreviousSentence", "mnuAction", Qt::ALT | Qt::Key_Left, &MainWindow::previousSentence},
    {"mnuNextSentence", "mnuNextSentence", "mnuAction", Qt::ALT | Qt::Key_Right, &MainWindow::nextSentence},

    {"mnuTools", "mnuTools", nullptr, kNone, nullptr},
    {"mnuPronunciation", "mnuPronunciation", "mnuTools", Qt::CTRL | Qt::Key_L, &MainWindow::editPronunciation},
    {"mnuSnipvox", "mnuSnipvox", "mnuTools", kNone, &MainWindow::startSnipvox, true},
    {"mnuGetMoreTools", "mnuGetMoreTools", "mnuTools", kNone, &MainWindow::openMoreToolsPage, true},

    {"mnuAboutnHelp", "mnuAboutnHelp", nullptr, kNone, nullptr},
    {"mnuHelp", "mnuHelp", "mnuAboutnHelp", Qt::Key_F1, &MainWindow::showManual},
    {"mnuSearchForUpdates", "mnuSearchForUpdates", "mnuAboutnHelp", kNone, &MainWindow::searchForUpdates},
    {"mnuGetMoreVoices", "mnuGetMoreVoices", "mnuAboutnHelp", kNone, &MainWindow::openMoreVoicesPage, true},
    {"mnuSubmitBugReport", "mnuSubmitBugReport", "mnuAboutnHelp", kNone, &MainWindow::openBugReportPage, true},
    {"mnuAbout", "mnuAbout", "mnuAboutnHelp", Qt::Key_F12, &MainWindow::showAbout},
};

const ControlText kPanelTexts[] = {
    {"Frame2", "frmProperty"},
    {"chkOnlyReadSelText", "OnlyReadSelText"},
    {"chkDoSelText", "DoSelText"},
    {"Label1", "label1"},
    {"Label2", "label2"},
    {"Label3", "label3"},
    {"Label4", "label4"},
    {"Label5", "label5"},
    {"Label6", "label6"},
};
// clang-format on

const char *const kVoiceFilterKeys[] = {"Voices_All", "Voices_Male", "Voices_Female"};

// A nullptr key leaves that text unset. Combo2 gets only a name, and each slider gets only a
// description, because its label names it as the slider's buddy.
const AccessibleText kAccessibleTexts[] = {
    {"Doc", "acc_Doc", "acc_Doc_description"},
    {"Combo1", "acc_Combo1", "acc_Combo1_description"},
    {"Combo2", "acc_Combo2", nullptr},
    {"Slider1", nullptr, "acc_Slider1_description"},
    {"Slider2", nullptr, "acc_Slider2_description"},
    {"Slider3", nullptr, "acc_Slider3_description"},
};

} // namespace

// The span's size comes from the array itself, so adding a row needs no count changed anywhere.
std::span<const Command> MainWindowCommands()
{
    return kCommands;
}

std::span<const ControlText> PanelTexts()
{
    return kPanelTexts;
}

std::span<const char *const> VoiceFilterKeys()
{
    return kVoiceFilterKeys;
}

std::span<const AccessibleText> AccessibleTexts()
{
    return kAccessibleTexts;
}

// Message keys come first, then each table's keys in table order. removeDuplicates keeps the first
// occurrence of each key, so the list holds every key once in the order it first appears.
QStringList UsedLanguageKeys()
{
    QStringList keys = MessageLanguageKeys();
    for (const Command &command : MainWindowCommands())
        keys << QString::fromLatin1(command.key);
    for (const ControlText &text : PanelTexts())
        keys << QString::fromLatin1(text.key);
    for (const char *key : VoiceFilterKeys())
        keys << QString::fromLatin1(key);
    for (const AccessibleText &text : AccessibleTexts()) {
        // Name and description are tried in turn and a nullptr is skipped. The six entries
        // therefore add eight keys: two each for Doc and Combo1, and one for each of the others.
        for (const char *key : {text.nameKey, text.descriptionKey}) {
            if (key)
                keys << QString::fromLatin1(key);
        }
    }
    keys.removeDuplicates();
    return keys;
}
