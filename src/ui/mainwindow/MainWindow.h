#pragma once

#include "document/Document.h"
#include "errors/ErrorRecord.h"
#include "mainwindow/ExportCommand.h"
#include "mainwindow/MainWindowServices.h"
#include "mainwindow/OpenedSubtitles.h"
#include "settings/ControlStates.h"
#include "speaking/SpeakingSession.h"
#include "speaking/VoiceCatalogue.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class BookCommands;
class ManualPage;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class VoicePanel;
class WindowKeys;

// The document window. Its load step brings the program up; its commands are bound to the
// menus, the toolbar and F4. The document, the voices, the speaking and the export live in
// classes of their own, the voice choice in its panel; the window wires its controls to
// them. Every control carries its name as objectName.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // What the window works on, for its dialogs and for tests.
    Document &document() { return m_document; }
    VoiceCatalogue &voices() { return m_voices; }
    SpeakingSession &session() { return m_session; }
    VoicePanel &voicePanel() { return *m_voicePanel; }

    // Load and close. Runs once before the window is first shown; `commandLine` is the whole
    // argument text.
    void load(const QString &commandLine);
    // Every text of the window in the current interface language.
    void applyLanguage();
    // Says once per language and run that its file lacks texts (shown in German instead).
    void tellIncompleteLanguage();

    // Document. The steps that can fail say whether the document was written.
    void newDocument();
    void openDocument();
    bool saveDocument();
    bool saveDocumentAs();
    bool writeDocument(const QString &fileName);
    void onDocumentChanged();
    // Opens a document of any kind Parlora reads (Open, the command line and a dropped file
    // come here): a text file as the text, any other read into a new text while the window
    // stays usable. A failure keeps the document as it was.
    void openFile(const QString &path);
    BookCommands &books() { return *m_books; }

    // Commands of the menus and the toolbar.
    void save() { saveDocument(); }
    void saveAs() { saveDocumentAs(); }
    void exitProgram();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void nextSentence();
    void previousSentence();
    void exportSpeech() { m_export.run(); }
    void exportChapters() { m_export.runChapters(); }
    void goToChapter();
    void showProgramSettings();
    void onToolbarButtonClicked(int index);
    // F4: the program folder in the desktop's file manager.
    void openProgramFolder();
    // The language chooser, the About box, the manual, the updater, the clipboard reader and
    // the maker's web pages.
    void chooseLanguage();
    void showAbout();
    // F1: the manual in a window of the program's own, with its PDF for printing.
    void showManual();
    void openPrintableManual();
    void searchForUpdates();
    void startSnipvox();
    void openMoreToolsPage();
    void openMoreVoicesPage();
    void openBugReportPage();

    // Speaking.
    virtual void speak();
    // From the start of the sentence the caret is in to the end of the document.
    void speakFromCursor();
    virtual void stopSpeech();
    virtual void pause();
    // The pronunciation editor, with the selection to try the rules on and the current voice
    // to listen with.
    void editPronunciation();
    void onWordHeard(qint32 speak, qint32 unused, qint32 byteOffset);
    // A cue of a subtitle document ran into the next as it was spoken: listed in the status
    // bar with the others of the same Speak.
    void onCueRanOver(qint32 speak, qint32 cue, qint64 overMs);
    // Speech of `control` failed in the background: reported once per Speak.
    void onSpeechFailed(const SpeechControl &control, qint32 speak, qint32 number,
                        const QString &description);

    // Shows the error report; one that comes while another is shown follows it.
    void report(const ErrorRecord &error);

    // Ends a running export, leaving no file (closing the window, Exit).
    void cancelExport() { m_export.cancel(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createToolbar();
    void connectSpeaking();
    void arrangeSplitter();
    bool restoreControlStates();
    void storeControlStates();
    void loadSidePicture();
    // The document or its selection, as Speak says it; the export speaks through it too.
    void speakChosenText();
    void speakRange(qsizetype start, qsizetype end);
    // While a synchronous export speaks into its file, Speak, Speak from the cursor and the
    // sentence skips would speak into it too: they are refused with a message (Stop ends the
    // export).
    bool refusedDuringExport();
    QAction *action(const char *name) const;
    // Opens `path` when it is a subtitle file (SRT, WebVTT): its cues' texts become the
    // document, one a paragraph, under no file name (Save asks for a text file), the timings
    // kept aside; what could not be read is listed (`later`: once the window shows). False
    // for any other file.
    bool openSubtitles(const QString &path, bool later = false);
    void showSubtitleReport();
    // Asks before the document is replaced or dropped; false when the user kept it.
    bool confirmDiscard();
    QString text(const char *key) const;
    // The status text is made again when the language changes.
    void showStatus(std::function<QString()> compose);
    void showStatusText(const char *key);
    void showCharacterCount();
    void showModified(bool modified);
    void reportFailure(const char *key, const QString &path);
    // Keeps the voice and the slider values for the clipboard reader.
    void storeSpeechChoice();
    // An open book's title in the caption, its language in the status bar and first in the
    // voice list, the chapter commands; all as without a book when there is none.
    void showBook();
    // The book's language in the status bar, in the interface's language.
    void showBookLanguage();
    // The manual's window in the current language.
    void fillManual();

    MainWindowServices m_services;
    Document m_document;
    VoiceCatalogue m_voices;
    SpeakingSession m_session;
    ControlStates m_controlStates;
    // The subtitle file the document was opened from; before the export, which reads it.
    std::optional<OpenedSubtitles> m_subtitles;
    QString m_subtitleReport; // what could not be read, until the window shows
    // The cue of each timed part of the last Speak, and those that ran over (line, start,
    // seconds over).
    std::vector<size_t> m_timedCues;
    std::vector<QStringList> m_cueOverruns;
    ExportCommand m_export;
    // The error record of the load: its last failure is reported at the end.
    ErrorRecord m_loadError;
    // Failures of speech in the background wait while a report is shown.
    std::deque<ErrorRecord> m_pendingReports;
    bool m_reporting = false;
    bool m_loading = false;
    QString m_fileFilter; // set once at load: a later language change keeps it
    QString m_openFilter; // every readable kind of document, likewise
    std::function<QString()> m_status;
    QSet<QString> m_toldIncomplete; // languages whose missing texts were told
    QPointer<ManualPage> m_manual;
    bool m_centred = false;

    QToolBar *m_toolbar = nullptr;
    QLabel *m_sidePicture = nullptr;
    QFrame *m_splitterFrame = nullptr;
    QSplitter *m_splitter = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    VoicePanel *m_voicePanel = nullptr;
    QCheckBox *m_readSelectionOnly = nullptr;
    QCheckBox *m_markSpokenWord = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_bookLanguage = nullptr;
    WindowKeys *m_keys = nullptr;
    BookCommands *m_books = nullptr;
};
