#pragma once

#include <functional>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <vector>

#include "speech/Pronunciation.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QSplitter;
class QStatusBar;
class QToolBar;

class ErrorReporter;
class Launcher;
class Prompts;
class SpeechControl;

// The document window. Its load step brings the program up; its commands are bound to the
// menus, the toolbar and F4. Every control carries its name as objectName.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    struct Services {
        Prompts &prompts;
        Launcher &launcher;
        ErrorReporter &errorReporter;
        SpeechControl &voice;  // speaks to the sound device
        SpeechControl &voice2; // renders the same speech into a WAV file
        std::function<bool()> soundCardPresent;
    };

    explicit Form1(const Services &services, QWidget *parent = nullptr);
    ~Form1() override;

    // Runs once before the window is first shown; `commandLine` is the whole argument text.
    void Form_Load(const QString &commandLine);

    void SetLanguage();
    bool LoadControlSettings();
    void SaveControlSettings();
    void LoadSideIcon();

    // Voices (the filter and the voice list).
    void SetListIndexes();
    void Combo1_Click();
    void Combo2_Click();
    qint32 GetVoiceIndex(const QString &name);
    void GetLanguage(const QString &voiceName);

    // Temporary WAV files.
    void DeleteAllWaveFiles();
    void SetSecondVoiceControlFilename();

    // Document.
    void NewFile();
    void OpenFile();
    bool SaveFile();
    bool SaveFileAs();
    bool WriteTextToFile(const QString &fileName, const QString &text);
    void Doc_Change();
    QString documentText() const;
    void setDocumentText(const QString &text);
    QString DocumentFileName() const { return m_documentFileName; }
    bool isModified() const;

    // Commands.
    void mnuClose_Click();
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuDelete_Click();
    void Toolbar1_ButtonClick(int index);
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Speaking.
    virtual void GoSpeak();
    virtual void StopSpeech();
    virtual void Pause();
    // The speaking pipeline: `text` holds the corrected text afterwards.
    void SpeakText(QString &text);
    void Voice_WordPosition(qint32 unused1, qint32 unused2, qint32 byteOffset);
    // 1 while speech is paused by Pause, else 0.
    qint32 IsPaused = 0;
    // The number in the name of Voice2's current temporary WAV file.
    qint32 TempWaveNumber = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    void createToolbar();
    void arrangeSplitter();
    // Asks before the document is replaced or dropped; false when the user kept it.
    bool confirmDiscard();
    void setStatusText(const QString &text);
    void showCharacterCount();
    void recordFailure(const SpeechControl &control);
    void markClean();
    void reportLoadError(qint32 number, const QString &description);

    Prompts &m_prompts;
    Launcher &m_launcher;
    ErrorReporter &m_errorReporter;
    SpeechControl &Voice;
    SpeechControl &Voice2;
    std::function<bool()> m_soundCardPresent;

    QString m_documentFileName;
    QString m_fileFilter; // set once at load: a later language change keeps it
    bool m_centred = false;

    // What the last Speak handed to Voice, to find each spoken word in the document: the
    // text as taken from the document (line breaks as CR LF), where it starts in the
    // document, where its line breaks are, and the corrected text with its way back.
    QString m_spokenSource;
    int m_spokenStart = 0;
    std::vector<qsizetype> m_spokenLineBreaks;
    CorrectedText m_spoken;
    const QEvent *m_lastF4 = nullptr; // only compared, never used
    QPointer<QWidget> m_lastF4Receiver;

public:
    // Controls, named as their objectNames.
    QToolBar *Toolbar1 = nullptr;
    QLabel *imgSide = nullptr;
    QFrame *Frame1 = nullptr;
    QSplitter *roSplitterBar1 = nullptr;
    QPlainTextEdit *Doc = nullptr;
    QGroupBox *Frame2 = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *Combo2 = nullptr;
    QFrame *Shape1 = nullptr;
    QFrame *Shape2 = nullptr;
    QFrame *Shape3 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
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

    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuAction = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *mnuAboutnHelp = nullptr;
    QAction *mnuNew = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuSaveAs = nullptr;
    QAction *mnuExport = nullptr;
    QAction *mnuClose = nullptr;
    QAction *mnuCut = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuLanguageSettings = nullptr;
    QAction *mnuProgramSettings = nullptr;
    QAction *mnuSpeak = nullptr;
    QAction *mnuStop = nullptr;
    QAction *mnuPause = nullptr;
    QAction *mnuSnipvox = nullptr;
    QAction *mnuGetMoreTools = nullptr;
    QAction *mnuHelp = nullptr;
    QAction *mnuSearchForUpdates = nullptr;
    QAction *mnuGetMoreVoices = nullptr;
    QAction *mnuSubmitBugReport = nullptr;
    QAction *mnuAbout = nullptr;
};
