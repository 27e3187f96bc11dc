#include "mainwindow/CommandTable.h"

#include "i18n/LanguageKeys.h"
#include "mainwindow/Form1.h"

namespace
{

constexpr QKeyCombination kNone = Qt::Key_unknown;

// clang-format off
const Command kCommands[] = {
    {"mnuFile", "mnuFile", nullptr, kNone, nullptr},
    {"mnuNew", "mnuNew", "mnuFile", Qt::CTRL | Qt::Key_N, &Form1::mnuNew_Click, false, 1, "new", "Neu"},
    {"mnuOpen", "mnuOpen", "mnuFile", Qt::CTRL | Qt::Key_O, &Form1::mnuOpen_Click, false, 2, "open", "Öffnen"},
    {"mnuSave", "mnuSave", "mnuFile", Qt::CTRL | Qt::Key_S, &Form1::mnuSave_Click, false, 3, "save", "Speichern"},
    {"mnuSaveAs", "mnuSaveAs", "mnuFile", kNone, &Form1::mnuSaveAs_Click},
    {"mnuExport", "mnuExport", "mnuFile", Qt::CTRL | Qt::Key_E, &Form1::mnuExport_Click, true, 10, "export", "Exportieren"},
    {"mnuExportChapters", "mnuExportChapters", "mnuFile", Qt::CTRL | Qt::SHIFT | Qt::Key_E, &Form1::mnuExportChapters_Click},
    {"mnuClose", "mnuClose", "mnuFile", kNone, &Form1::mnuClose_Click, true},

    {"mnuEdit", "mnuEdit", nullptr, kNone, nullptr},
    {"mnuCut", "mnuCut", "mnuEdit", Qt::CTRL | Qt::Key_X, &Form1::mnuCut_Click},
    {"mnuCopy", "mnuCopy", "mnuEdit", Qt::CTRL | Qt::Key_C, &Form1::mnuCopy_Click},
    {"mnuPaste", "mnuPaste", "mnuEdit", Qt::CTRL | Qt::Key_V, &Form1::mnuPaste_Click},
    {"mnuDelete", "mnuDelete", "mnuEdit", kNone, &Form1::mnuDelete_Click},
    {"mnuGoToChapter", "mnuGoToChapter", "mnuEdit", Qt::CTRL | Qt::Key_G, &Form1::mnuGoToChapter_Click, true},
    {"mnuLanguageSettings", "mnuLanguageSetting", "mnuEdit", kNone, &Form1::mnuLanguageSettings_Click, true},
    {"mnuProgramSettings", "mnuProgramSettings", "mnuEdit", kNone, &Form1::mnuProgramSettings_Click},

    {"mnuAction", "mnuAction", nullptr, kNone, nullptr},
    {"mnuSpeak", "mnuSpeak", "mnuAction", Qt::Key_F5, &Form1::mnuSpeak_Click, false, 5, "speak", "Sprechen"},
    {"mnuStop", "mnuStop", "mnuAction", Qt::Key_F6, &Form1::mnuStop_Click, false, 6, "stop", "Stop"},
    {"mnuPause", "mnuPause", "mnuAction", Qt::Key_F7, &Form1::mnuPause_Click, false, 7, "pause", "Pause"},
    {"mnuSpeakFromCursor", "mnuSpeakFromCursor", "mnuAction", Qt::SHIFT | Qt::Key_F5, &Form1::mnuSpeakFromCursor_Click, true},
    {"mnuPreviousSentence", "mnuPreviousSentence", "mnuAction", Qt::ALT | Qt::Key_Left, &Form1::mnuPreviousSentence_Click},
    {"mnuNextSentence", "mnuNextSentence", "mnuAction", Qt::ALT | Qt::Key_Right, &Form1::mnuNextSentence_Click},

    {"mnuTools", "mnuTools", nullptr, kNone, nullptr},
    {"mnuSnipvox", "mnuSnipvox", "mnuTools", kNone, &Form1::mnuSnipvox_Click},
    {"mnuGetMoreTools", "mnuGetMoreTools", "mnuTools", kNone, &Form1::mnuGetMoreTools_Click, true},

    {"mnuAboutnHelp", "mnuAboutnHelp", nullptr, kNone, nullptr},
    {"mnuHelp", "mnuHelp", "mnuAboutnHelp", Qt::Key_F1, &Form1::mnuHelp_Click},
    {"mnuSearchForUpdates", "mnuSearchForUpdates", "mnuAboutnHelp", kNone, &Form1::mnuSearchForUpdates_Click},
    {"mnuGetMoreVoices", "mnuGetMoreVoices", "mnuAboutnHelp", kNone, &Form1::mnuGetMoreVoices_Click, true},
    {"mnuSubmitBugReport", "mnuSubmitBugReport", "mnuAboutnHelp", kNone, &Form1::mnuSubmitBugReport_Click, true},
    {"mnuAbout", "mnuAbout", "mnuAboutnHelp", Qt::Key_F12, &Form1::mnuAbout_Click},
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

const AccessibleText kAccessibleTexts[] = {
    {"Doc", "acc_Doc", "acc_Doc_description"},
    {"Combo1", "acc_Combo1", "acc_Combo1_description"},
    {"Combo2", "acc_Combo2", nullptr},
    {"Slider1", nullptr, "acc_Slider1_description"},
    {"Slider2", nullptr, "acc_Slider2_description"},
    {"Slider3", nullptr, "acc_Slider3_description"},
};

} // namespace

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
        for (const char *key : {text.nameKey, text.descriptionKey}) {
            if (key)
                keys << QString::fromLatin1(key);
        }
    }
    keys.removeDuplicates();
    return keys;
}
