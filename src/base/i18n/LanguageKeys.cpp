/*
 * Gathers every language key looked up outside the control tables into one list, built once on
 * first use. The list is made of the keys written out below, followed by the keys from the table
 * of document formats and then those from the table of import failures. The program uses the list
 * to check which keys a language file must hold.
 */
#include "i18n/LanguageKeys.h"

#include "books/BookFormat.h"
#include "books/ImportError.h"

namespace
{

// The keys of the tables of document kinds and of the causes an import fails for.
QStringList bookKeys()
{
    // The keys appear in table order: every format's key first, then every failure text's key,
    // each converted from Latin-1.
    QStringList keys;
    // A format whose key repeats another key is listed twice, because nothing here removes
    // duplicates.
    for (const BookFormatInfo &format : BookFormats())
        keys << QString::fromLatin1(format.languageKey);
    for (const ImportFailureText &text : ImportFailureTexts())
        keys << QString::fromLatin1(text.languageKey);
    // An empty table adds nothing, so the result may be empty without any error.
    return keys;
}

} // namespace

// Returns a reference to one function-local static. Its first caller builds it, under the
// language's guarantee that a static is initialized only once even when several threads call at
// the same time. The reference stays valid for the rest of the program, and bookKeys runs only
// during that first build.
const QStringList &MessageLanguageKeys()
{
    // The fixed keys keep their spelling and letter case exactly, as the language files must use
    // them; the lookup itself ignores case. The + joins the book keys to the end without sorting
    // or removing duplicates, so a key listed here and in a table appears twice.
    static const QStringList keys =
        QStringList{
            // start-up
            QStringLiteral("Uninst_DeleteSettings"),
            // language dialog
            QStringLiteral("choselanguage"),
            QStringLiteral("command1"),
            QStringLiteral("command2"),
            QStringLiteral("form3_caption"),
            QStringLiteral("notification_languagechange"),
            QStringLiteral("language_incomplete"),
            // main window and document
            QStringLiteral("textfiles"),
            QStringLiteral("allfiles"),
            QStringLiteral("StatusBar_Opened"),
            QStringLiteral("NewFile_save"),
            QStringLiteral("StatusBar_CharCount"),
            QStringLiteral("SaveFile_failed"),
            QStringLiteral("OpenFile_failed"),
            QStringLiteral("SaveFile_Utf8"),
            QStringLiteral("SaveFile_book"),
            // documents of other kinds: the open dialog, the import, the chapters
            QStringLiteral("alldocuments"),
            QStringLiteral("ImportProgress_caption"),
            QStringLiteral("ImportProgress_file"),
            QStringLiteral("StatusBar_BookLanguage"),
            QStringLiteral("ChapterDialog_caption"),
            QStringLiteral("ChapterDialog_label"),
            QStringLiteral("ExportChapters_done"),
            QStringLiteral("ExportChapterMarks_wav"),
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
            QStringLiteral("Mp3files"),
            QStringLiteral("Oggfiles"),
            QStringLiteral("Opusfiles"),
            QStringLiteral("Flacfiles"),
            QStringLiteral("ExportProgress_caption"),
            QStringLiteral("ExportProgress_percent"),
            QStringLiteral("ExportProgress_timeleft"),
            QStringLiteral("ExportSpeakRefused"),
            // program settings dialog
            QStringLiteral("Form4_description"),
            QStringLiteral("Form4_chkAnsynchronProgressing"),
            QStringLiteral("Form4_chkHideSecondWAVData"),
            QStringLiteral("Form4_chkCorrectSpeech"),
            QStringLiteral("Form4_lblSubtitles"),
            QStringLiteral("Form4_SubtitlesNone"),
            // subtitles
            QStringLiteral("Subtitles_problems"),
            QStringLiteral("Subtitles_line"),
            QStringLiteral("Subtitles_BadTiming"),
            QStringLiteral("Subtitles_TextWithoutTiming"),
            QStringLiteral("Subtitles_MissingBlankLine"),
            QStringLiteral("Subtitles_StartsBackwards"),
            QStringLiteral("Subtitles_EndsBeforeStart"),
            QStringLiteral("Subtitles_NotUtf8"),
            QStringLiteral("Subtitles_MissingHeader"),
            QStringLiteral("Subtitles_ranOver"),
            QStringLiteral("Subtitles_ranOverCue"),
            QStringLiteral("Subtitles_mismatch"),
            QStringLiteral("Subtitles_spokenAsText"),
            QStringLiteral("Subtitles_spokenRanOver"),
            // pronunciation editor
            QStringLiteral("pron_userList"),
            QStringLiteral("pron_shippedList"),
            QStringLiteral("pron_readFault"),
            QStringLiteral("pron_filter"),
            QStringLiteral("pron_colWritten"),
            QStringLiteral("pron_colSpoken"),
            QStringLiteral("pron_colKind"),
            QStringLiteral("pron_colMatchCase"),
            QStringLiteral("pron_colLanguage"),
            QStringLiteral("pron_kindPlain"),
            QStringLiteral("pron_kindWord"),
            QStringLiteral("pron_kindRegex"),
            QStringLiteral("pron_empty"),
            QStringLiteral("pron_everyVoice"),
            QStringLiteral("pron_yes"),
            QStringLiteral("pron_no"),
            QStringLiteral("pron_add"),
            QStringLiteral("pron_remove"),
            QStringLiteral("pron_up"),
            QStringLiteral("pron_down"),
            QStringLiteral("pron_listen"),
            QStringLiteral("pron_try"),
            QStringLiteral("pron_tried"),
            QStringLiteral("pron_correctionOff"),
            QStringLiteral("pron_noSelection"),
            QStringLiteral("pron_row"),
            QStringLiteral("pron_rowOf"),
            QStringLiteral("pron_removes"),
            QStringLiteral("pron_problemNoWritten"),
            QStringLiteral("pron_problemPattern"),
            QStringLiteral("pron_problemGroup"),
            QStringLiteral("pron_problemLimit"),
            QStringLiteral("pron_problemLanguage"),
            QStringLiteral("pron_listenFailed"),
            QStringLiteral("pron_askProblems"),
            QStringLiteral("pron_askUnreadable"),
            QStringLiteral("pron_askChanged"),
            QStringLiteral("pron_saveFailed"),
            QStringLiteral("acc_tblRules"),
            QStringLiteral("acc_tblRules_description"),
            // splash screen and About box
            QStringLiteral("loading"),
            QStringLiteral("license_information"),
            QStringLiteral("license_terms"),
            QStringLiteral("your_distributor"),
            // help and updates
            QStringLiteral("manual_missing"),
            QStringLiteral("manual_open_failed"),
            QStringLiteral("manual_pdf"),
            QStringLiteral("updater_failed"),
            QStringLiteral("acc_manual"),
            // companion programs
            QStringLiteral("companion_close"),
            QStringLiteral("snipvox_caption"),
            QStringLiteral("snipvox_speak"),
            QStringLiteral("snipvox_pause"),
            QStringLiteral("snipvox_stop"),
            QStringLiteral("snipvox_speaking"),
            QStringLiteral("snipvox_empty"),
            QStringLiteral("snipvox_failed"),
            QStringLiteral("snipvox_listFailed"),
            QStringLiteral("snipvox_stopped"),
            QStringLiteral("acc_snipvox_text"),
            QStringLiteral("sysinfo_caption"),
            QStringLiteral("sysinfo_description"),
            QStringLiteral("sysinfo_copy"),
            QStringLiteral("sysinfo_save"),
            QStringLiteral("sysinfo_copied"),
            QStringLiteral("sysinfo_saved"),
            QStringLiteral("sysinfo_save_failed"),
            QStringLiteral("novafetch_caption"),
            QStringLiteral("novafetch_checking"),
            QStringLiteral("novafetch_uptodate"),
            QStringLiteral("novafetch_newversion"),
            QStringLiteral("novafetch_open"),
            QStringLiteral("novafetch_failed"),
            QStringLiteral("novafetch_err_nofeed"),
            QStringLiteral("novafetch_err_unreachable"),
            QStringLiteral("novafetch_err_toolarge"),
            QStringLiteral("novafetch_err_timeout"),
            QStringLiteral("novafetch_err_garbage"),
            QStringLiteral("novafetch_err_unknownproduct"),
            QStringLiteral("novafetch_err_badversion"),
            QStringLiteral("novafetch_packagemanager"),
            QStringLiteral("novafetch_bugreport"),
            QStringLiteral("novafetch_usage"),
            QStringLiteral("acc_novafetch_notes"),
        } +
        bookKeys();
    // Every later call gets the same list, so the book tables are read only once.
    return keys;
}
