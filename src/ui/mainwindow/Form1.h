#pragma once

#include "books/BookImportJob.h"
#include "document/Document.h"
#include "errors/ErrorRecord.h"
#include "export/SpeechExporter.h"
#include "mainwindow/MainWindowServices.h"
#include "settings/ControlStates.h"
#include "speaking/SpeakingSession.h"
#include "speaking/VoiceCatalogue.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <deque>

class ExportProgressDialog;
class ImportProgressDialog;
class InfoBox;
class SpeechExporter;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QWindow;

// The document window. Its load step brings the program up; its commands are bound to the
// menus, the toolbar and F4. The document, the voices and the speaking live in classes of
// their own; the window wires its controls to them. Every control carries its name as
// objectName.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(const MainWindowServices &services, QWidget *parent = nullptr);
    ~Form1() override;

    // What the window works on, for its dialogs and for tests.
    Document &document() { return m_document; }
    VoiceCatalogue &voices() { return m_voices; }
    SpeakingSession &session() { return m_session; }

    // Load and close. Runs once before the window is first shown; `commandLine` is the whole
    // argument text.
    void Form_Load(const QString &commandLine);
    void SetLanguage();
    bool LoadControlSettings();
    void SaveControlSettings();
    void LoadSideIcon();

    // Voices: the sex filter and the voice list.
    void SetListIndexes();
    void Combo1_Click();
    void Combo2_Click();
    void GetLanguage(const QString &voiceName);
    // The voice information box as one text for screen readers.
    void ShowVoiceInformation();

    // Document.
    void NewFile();
    void OpenFile();
    bool SaveFile();
    bool SaveFileAs();
    bool WriteTextToFile(const QString &fileName);
    void Doc_Change();
    // Opens a document of any kind Parlora reads: a text file as the text, any other read into
    // a new text on a thread of its own while the window stays usable (Open, the command
    // line, a file dropped on the window). A failure keeps the document as it was.
    void OpenDocument(const QString &path);
    BookImportJob &importJob() { return m_import; }

    // Commands of the menus and the toolbar.
    void mnuNew_Click() { NewFile(); }
    void mnuOpen_Click() { OpenFile(); }
    void mnuSave_Click() { SaveFile(); }
    void mnuSaveAs_Click() { SaveFileAs(); }
    void mnuClose_Click();
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuDelete_Click();
    void mnuSpeak_Click() { GoSpeak(); }
    void mnuSpeakFromCursor_Click() { SpeakFromCursor(); }
    void mnuNextSentence_Click() { m_session.NextSentence(); }
    void mnuPreviousSentence_Click() { m_session.PreviousSentence(); }
    void mnuStop_Click() { StopSpeech(); }
    void mnuPause_Click() { Pause(); }
    void mnuExport_Click();
    void mnuExportChapters_Click();
    void mnuGoToChapter_Click();
    void mnuProgramSettings_Click();
    void Toolbar1_ButtonClick(int index);
    // The language chooser, the About box, the manual, the updater, the clipboard reader and
    // the maker's web pages.
    void mnuLanguageSettings_Click();
    void mnuAbout_Click();
    void mnuHelp_Click();
    void mnuSearchForUpdates_Click();
    void mnuSnipvox_Click();
    void mnuGetMoreTools_Click();
    void mnuGetMoreVoices_Click();
    void mnuSubmitBugReport_Click();
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Speaking.
    virtual void GoSpeak();
    // From the start of the sentence the caret is in to the end of the document.
    void SpeakFromCursor();
    // A slider moved: the speech being heard follows it.
    void Slider_Change();
    virtual void StopSpeech();
    virtual void Pause();
    void Voice_WordPosition(qint32 speak, qint32 unused, qint32 byteOffset);
    // Speech of `control` failed in the background: reported once per Speak.
    void SpeechFailed(const SpeechControl &control, qint32 speak, qint32 number,
                      const QString &description);

    // Export: ends a running one, leaving no file (closing the window, Exit).
    void CancelExport();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectSpeaking();
    void speakRange(qsizetype start, qsizetype end);
    void createControls();
    void createMenus();
    void createToolbar();
    void arrangeSplitter();
    QAction *action(const char *name) const;
    // True for this window's own window and the popups of its controls.
    bool ownsWindow(const QWindow *window) const;
    // True when `key` is the shortcut of one of the window's enabled commands.
    bool isCommandShortcut(const QKeyEvent &key) const;
    // Asks before the document is replaced or dropped; false when the user kept it.
    bool confirmDiscard();
    QString text(const char *key) const;
    void setStatusText(const QString &text);
    void showCharacterCount();
    void showModified(bool modified);
    void reportFailure(const char *key, const QString &path);
    // Keeps the voice and the slider values for the clipboard reader.
    void storeSpeechChoice();
    // Books: the end of an import, the window's title, the book's language in the status bar
    // and first in the voice list, files dropped on the window, the open dialog's filter.
    void setUpBooks();
    void bookImported(const QString &path, const ImportResult &result);
    void showBook();
    bool dropFiles(QEvent *event);
    QString openFilter() const;
    // Runs one export to its end; the window stays usable meanwhile. `done` and `parts` place
    // it within several (one per chapter) for the progress shown.
    ExportOutcome runExport(const ExportOrder &order, int done = 0, int parts = 1);

    MainWindowServices m_services;
    Document m_document;
    VoiceCatalogue m_voices;
    SpeakingSession m_session;
    ControlStates m_controlStates;
    // The error record of the load: its last failure is reported at the end.
    ErrorRecord m_loadError;
    // Failures of speech in the background wait while a report is shown.
    std::deque<ErrorRecord> m_pendingReports;
    bool m_reporting = false;
    QString m_fileFilter; // set once at load: a later language change keeps it
    QString m_openFilter; // every readable kind of document, likewise
    BookImportJob m_import;
    QPointer<ImportProgressDialog> m_importProgress;
    QTimer *m_importTimer = nullptr;
    QElapsedTimer m_importClock;
    QList<QAction *> m_shortcutActions; // the commands that have a shortcut
    // The export running, its progress window, and the name it was last given (for the next
    // export's dialog, while the document keeps the file it had then).
    QPointer<SpeechExporter> m_exporter;
    QPointer<ExportProgressDialog> m_exportProgress;
    QString m_lastExportName;
    QString m_documentNameAtExport;
    bool m_centred = false;

    QToolBar *Toolbar1 = nullptr;
    QLabel *imgSide = nullptr;
    QFrame *Frame1 = nullptr;
    QSplitter *roSplitterBar1 = nullptr;
    QPlainTextEdit *Doc = nullptr;
    QGroupBox *Frame2 = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *Combo2 = nullptr;
    InfoBox *Shape1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *lblLanguage = nullptr;
    QLabel *lblSex = nullptr;
    QSlider *Slider1 = nullptr;
    QSlider *Slider2 = nullptr;
    QSlider *Slider3 = nullptr;
    QCheckBox *chkOnlyReadSelText = nullptr;
    QCheckBox *chkDoSelText = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *lblBookLanguage = nullptr;
};
