/*
 * Holds the full list of language keys in one place, so that language files can be checked against
 * it. The list is built on the first call and returned by reference for the rest of the run. Its
 * grouping comments follow the parts of the program that use the keys.
 */
#include "i18n/LanguageKeys.h"

const QStringList &AllLanguageKeys()
{
    // The static is initialised only once, even when the first calls come from several threads.
    // The keys are looked up exactly as written, odd spellings included, so changing any spelling
    // here changes which key is looked for.
    static const QStringList keys = {
        // start-up
        QStringLiteral("Uninst_DeleteSettings"),
        // menus
        QStringLiteral("mnuClose"), QStringLiteral("mnuFile"), QStringLiteral("mnuNew"),
        QStringLiteral("mnuOpen"), QStringLiteral("mnuSave"), QStringLiteral("mnuSaveAs"),
        QStringLiteral("mnuExport"), QStringLiteral("mnuEdit"), QStringLiteral("mnuCopy"),
        QStringLiteral("mnuCut"), QStringLiteral("mnuDelete"), QStringLiteral("mnuPaste"),
        QStringLiteral("mnuLanguageSetting"), QStringLiteral("mnuProgramSettings"),
        QStringLiteral("mnuAction"), QStringLiteral("mnuSpeak"), QStringLiteral("mnuStop"),
        QStringLiteral("mnuPause"), QStringLiteral("mnuSnipvox"),
        QStringLiteral("mnuGetMoreTools"), QStringLiteral("mnuTools"), QStringLiteral("mnuHelp"),
        QStringLiteral("mnuAboutnHelp"), QStringLiteral("mnuAbout"),
        QStringLiteral("mnuSearchForUpdates"), QStringLiteral("mnuGetMoreVoices"),
        QStringLiteral("mnuSubmitBugReport"),
        // properties panel
        QStringLiteral("frmProperty"), QStringLiteral("Voices_All"),
        QStringLiteral("Voices_Male"), QStringLiteral("Voices_Female"),
        QStringLiteral("OnlyReadSelText"), QStringLiteral("DoSelText"), QStringLiteral("label1"),
        QStringLiteral("label2"), QStringLiteral("label3"), QStringLiteral("label4"),
        QStringLiteral("label5"), QStringLiteral("label6"),
        // language dialog
        QStringLiteral("choselanguage"), QStringLiteral("command1"), QStringLiteral("command2"),
        QStringLiteral("form3_caption"), QStringLiteral("notification_languagechange"),
        // main window and document
        QStringLiteral("textfiles"), QStringLiteral("allfiles"),
        QStringLiteral("StatusBar_Opened"), QStringLiteral("NewFile_save"),
        QStringLiteral("StatusBar_CharCount"), QStringLiteral("SaveFile_failed"),
        QStringLiteral("OpenFile_failed"),
        // voices and speaking
        QStringLiteral("male"), QStringLiteral("female"), QStringLiteral("StatusBar_pause"),
        // WAV export
        QStringLiteral("Wavefiles"), QStringLiteral("ExportInfo"),
        QStringLiteral("ExportFinished"), QStringLiteral("export_suceeded"),
        QStringLiteral("export_failed"), QStringLiteral("export_failure_msg"),
        // program settings dialog
        QStringLiteral("Form4_description"), QStringLiteral("Form4_chkAnsynchronProgressing"),
        QStringLiteral("Form4_chkHideSecondWAVData"), QStringLiteral("Form4_chkCorrectSpeech"),
        // splash screen and About box
        QStringLiteral("loading"), QStringLiteral("license_information"),
        QStringLiteral("your_distributor"),
    };
    // Callers get a reference to this single list, which lives until the program ends.
    return keys;
}
