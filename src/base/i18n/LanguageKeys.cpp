#include "i18n/LanguageKeys.h"

const QStringList &MessageLanguageKeys()
{
    static const QStringList keys = {
        // start-up
        QStringLiteral("Uninst_DeleteSettings"),
        // language dialog
        QStringLiteral("choselanguage"),
        QStringLiteral("command1"),
        QStringLiteral("command2"),
        QStringLiteral("form3_caption"),
        QStringLiteral("notification_languagechange"),
        // main window and document
        QStringLiteral("textfiles"),
        QStringLiteral("allfiles"),
        QStringLiteral("StatusBar_Opened"),
        QStringLiteral("NewFile_save"),
        QStringLiteral("StatusBar_CharCount"),
        QStringLiteral("SaveFile_failed"),
        QStringLiteral("OpenFile_failed"),
        QStringLiteral("SaveFile_Utf8"),
        // voices and speaking
        QStringLiteral("male"),
        QStringLiteral("female"),
        QStringLiteral("StatusBar_pause"),
        // WAV export
        QStringLiteral("Wavefiles"),
        QStringLiteral("ExportInfo"),
        QStringLiteral("ExportFinished"),
        QStringLiteral("export_suceeded"),
        QStringLiteral("export_failed"),
        QStringLiteral("export_failure_msg"),
        // program settings dialog
        QStringLiteral("Form4_description"),
        QStringLiteral("Form4_chkAnsynchronProgressing"),
        QStringLiteral("Form4_chkHideSecondWAVData"),
        QStringLiteral("Form4_chkCorrectSpeech"),
        // splash screen and About box
        QStringLiteral("loading"),
        QStringLiteral("license_information"),
        QStringLiteral("your_distributor"),
    };
    return keys;
}
