/*
 * Builds the fixed-size document window and runs its start-up. The constructor places every
 * control at positions given in twips, wires menus and toolbar to the command methods and installs
 * the window as an application-wide event filter. Form_Load runs afterwards, once before the first
 * show: it applies language and voice lists, moves the two panes into the splitter, restores saved
 * control states and opens a document or speaks text given on the command line. Load errors
 * collect in CurrentError for one report at the end. Closing the window saves the control states;
 * the Exit command skips that.
 */
#include "mainwindow/Form1.h"

#include "app/ProgramFolder.h"
#include "app/SettingsStore.h"
#include "dialogs/ErrorReporter.h"
#include "i18n/TextLookup.h"
#include "mainwindow/DocumentFile.h"
#include "platform/ErrorRecord.h"
#include "platform/Launcher.h"
#include "platform/Prompts.h"
#include "platform/WindowFont.h"
#include "speech/SpeechControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace
{

// Window geometry is kept in twips, 15 to a pixel.
int px(int twips)
{
    // Rounds to the nearest pixel: 8880 twips give 8887 / 15 = 592, 7 twips give 0 and 8 give 1.
    return (twips + 7) / 15;
}

QRect place(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Sets the objectName from a Latin-1 literal and returns the same pointer, so creating, naming and
// storing a control fit in one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

// The services are held by reference, so they must outlive the window; the flags name title,
// system menu, minimize and close hints and no maximize hint.
Form1::Form1(const Services &services, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_prompts(services.prompts), m_launcher(services.launcher),
      m_errorReporter(services.errorReporter), Voice(services.voice), Voice2(services.voice2),
      m_soundCardPresent(services.soundCardPresent)
{
    setObjectName(QStringLiteral("Form1"));
    // The title is the modified flag (see isModified), so it starts without the trailing star
    // before any text change can set it.
    markClean();
    setWindowIcon(QIcon(QStringLiteral(":/images/parlora.png")));
    setContextMenuPolicy(Qt::PreventContextMenu); // no menu to hide the toolbar
    // The twips places are made for this font; larger system fonts would clip the captions.
    setFont(WindowFont());
    Voice.setObjectName(QStringLiteral("Voice"));
    Voice2.setObjectName(QStringLiteral("Voice2"));
    // Only Voice reports word positions to the window; Voice2 gets no connection here.
    connect(&Voice, &SpeechControl::WordPosition, this, &Form1::Voice_WordPosition);

    // Controls, menus and toolbar all come before the size is fixed, since the size reads the menu
    // bar's height.
    createControls();
    createMenus();
    createToolbar();

    // 8880 x 7260 twips is the client area, 592 x 484 pixels; the menu bar's height is added on
    // top. The menus have no titles yet, so event() repeats this on every Show.
    setFixedSize(px(8880), px(7260) + menuBar()->sizeHint().height());
    // Installed on the application, so eventFilter sees the events of every object, not only those
    // of this window.
    qApp->installEventFilter(this);
}

Form1::~Form1() = default;

void Form1::createControls()
{
    // The central widget only holds Frame1; every control below gets a fixed geometry, no layout.
    auto *client = new QWidget(this);
    setCentralWidget(client);

    Frame1 = named(new QFrame(client), "Frame1");
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(place(0, 0, 8895, 6135));

    // With collapsing off, dragging the handle cannot shrink either pane to nothing; the handle is
    // 105 twips, 112 / 15 = 7 pixels wide.
    roSplitterBar1 = named(new QSplitter(Qt::Horizontal, Frame1), "roSplitterBar1");
    roSplitterBar1->setGeometry(place(0, 0, 8880, 6135));
    roSplitterBar1->setChildrenCollapsible(false);
    roSplitterBar1->setHandleWidth(px(105));

    // Both panes start as plain children of Frame1; the load hands them to the splitter.
    Doc = named(new QPlainTextEdit(Frame1), "Doc");
    Doc->setGeometry(place(0, 0, 6015, 6135));
    Doc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Doc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Any change, setPlainText from code included, reaches Doc_Change and marks the document
    // modified.
    connect(Doc, &QPlainTextEdit::textChanged, this, &Form1::Doc_Change);

    Frame2 = named(new QGroupBox(Frame1), "Frame2");
    Frame2->setGeometry(place(6120, 120, 2655, 6015));

    Combo1 = named(new QComboBox(Frame2), "Combo1");
    Combo1->setGeometry(place(120, 240, 2415, 315));
    // activated is emitted for user choices only, so an index set from code runs no handler;
    // LoadControlSettings calls the handlers itself.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    Combo2 = named(new QComboBox(Frame2), "Combo2");
    Combo2->setGeometry(place(120, 600, 2415, 315));
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });

    // Shape1 is a box; Shape2 is a filled strip of the same width over its top 255 twips, and
    // Label4 sits on that strip in white.
    Shape1 = named(new QFrame(Frame2), "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(place(120, 1080, 2415, 855));
    Shape2 = named(new QFrame(Frame2), "Shape2");
    Shape2->setGeometry(place(120, 1080, 2415, 255));
    Shape2->setAutoFillBackground(true);
    QPalette strip = Shape2->palette();
    strip.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    Shape2->setPalette(strip);

    Label4 = named(new QLabel(Frame2), "Label4");
    Label4->setGeometry(place(140, 1110, 2295, 255));
    QPalette white = Label4->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label4->setPalette(white);
    Label5 = named(new QLabel(Frame2), "Label5");
    Label5->setGeometry(place(145, 1350, 975, 255));
    lblLanguage = named(new QLabel(Frame2), "lblLanguage");
    lblLanguage->setGeometry(place(1320, 1350, 1215, 255));
    Label6 = named(new QLabel(Frame2), "Label6");
    Label6->setGeometry(place(150, 1560, 855, 255));
    lblSex = named(new QLabel(Frame2), "lblSex");
    lblSex->setGeometry(place(1320, 1560, 1095, 255));

    Shape3 = named(new QFrame(Frame2), "Shape3");
    Shape3->setFrameShape(QFrame::HLine);
    Shape3->setFrameShadow(QFrame::Sunken);
    Shape3->setGeometry(place(120, 1875, 2415, 60));

    // Each label is 375 twips tall and its slider starts 240 twips below the label's top, so the
    // slider covers the lower part of the label's box; top alignment keeps the label's text above
    // the slider.
    const auto labelAndSlider = [this](const char *labelName, const char *sliderName, int top,
                                       QLabel *&label, QSlider *&slider) {
        label = named(new QLabel(Frame2), labelName);
        label->setGeometry(place(120, top, 2535, 375));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        slider = named(new QSlider(Qt::Horizontal, Frame2), sliderName);
        slider->setGeometry(place(120, top + 240, 2415, 375));
    };
    // Rows are 600 twips apart: Label1 at 2280 twips is 152 pixels down and Slider1 at 2520 is
    // 168.
    labelAndSlider("Label1", "Slider1", 2280, Label1, Slider1);
    labelAndSlider("Label2", "Slider2", 2880, Label2, Slider2);
    labelAndSlider("Label3", "Slider3", 3480, Label3, Slider3);

    chkOnlyReadSelText = named(new QCheckBox(Frame2), "chkOnlyReadSelText");
    chkOnlyReadSelText->setGeometry(place(120, 4200, 2415, 255));
    chkDoSelText = named(new QCheckBox(Frame2), "chkDoSelText");
    chkDoSelText->setGeometry(place(120, 4440, 2415, 255));

    // No size grip and a fixed height of 255 twips, 17 pixels, to match the fixed window size.
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(px(255));
    setStatusBar(StatusBar1);
}

void Form1::createMenus()
{
    // Menus start with empty titles, which are not set here; the name goes on both the QMenu and
    // its menuAction, so a lookup by name finds either.
    const auto menu = [this](const char *name) {
        QMenu *m = named(menuBar()->addMenu(QString()), name);
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Each action is owned by the window and added to one menu; the default empty key sequence
    // leaves the entry without a shortcut.
    const auto entry = [this](QMenu *m, const char *name, const QKeySequence &keys = {}) {
        auto *a = named(new QAction(this), name);
        a->setShortcut(keys);
        m->addAction(a);
        return a;
    };

    mnuFile = menu("mnuFile");
    mnuNew = entry(mnuFile, "mnuNew", Qt::CTRL | Qt::Key_N);
    mnuOpen = entry(mnuFile, "mnuOpen", Qt::CTRL | Qt::Key_O);
    mnuSave = entry(mnuFile, "mnuSave", Qt::CTRL | Qt::Key_S);
    mnuSaveAs = entry(mnuFile, "mnuSaveAs");
    mnuFile->addSeparator();
    mnuExport = entry(mnuFile, "mnuExport", Qt::CTRL | Qt::Key_E);
    mnuFile->addSeparator();
    mnuClose = entry(mnuFile, "mnuClose");

    mnuEdit = menu("mnuEdit");
    mnuCut = entry(mnuEdit, "mnuCut", Qt::CTRL | Qt::Key_X);
    mnuCopy = entry(mnuEdit, "mnuCopy", Qt::CTRL | Qt::Key_C);
    mnuPaste = entry(mnuEdit, "mnuPaste", Qt::CTRL | Qt::Key_V);
    mnuDelete = entry(mnuEdit, "mnuDelete");
    mnuEdit->addSeparator();
    mnuLanguageSettings = entry(mnuEdit, "mnuLanguageSettings");
    mnuProgramSettings = entry(mnuEdit, "mnuProgramSettings");

    mnuAction = menu("mnuAction");
    mnuSpeak = entry(mnuAction, "mnuSpeak", Qt::Key_F5);
    mnuStop = entry(mnuAction, "mnuStop", Qt::Key_F6);
    mnuPause = entry(mnuAction, "mnuPause", Qt::Key_F7);

    mnuTools = menu("mnuTools");
    mnuSnipvox = entry(mnuTools, "mnuSnipvox");
    mnuTools->addSeparator();
    mnuGetMoreTools = entry(mnuTools, "mnuGetMoreTools");

    mnuAboutnHelp = menu("mnuAboutnHelp");
    mnuHelp = entry(mnuAboutnHelp, "mnuHelp", Qt::Key_F1);
    mnuSearchForUpdates = entry(mnuAboutnHelp, "mnuSearchForUpdates");
    mnuAboutnHelp->addSeparator();
    mnuGetMoreVoices = entry(mnuAboutnHelp, "mnuGetMoreVoices");
    mnuAboutnHelp->addSeparator();
    mnuSubmitBugReport = entry(mnuAboutnHelp, "mnuSubmitBugReport");
    mnuAbout = entry(mnuAboutnHelp, "mnuAbout", Qt::Key_F12);

    // The lambdas drop the triggered signal's checked flag, so each handler keeps its own
    // signature; SaveFile's bool result goes unused here.
    connect(mnuNew, &QAction::triggered, this, [this] { NewFile(); });
    connect(mnuOpen, &QAction::triggered, this, [this] { OpenFile(); });
    connect(mnuSave, &QAction::triggered, this, [this] { SaveFile(); });
    connect(mnuSaveAs, &QAction::triggered, this, [this] { SaveFileAs(); });
    connect(mnuClose, &QAction::triggered, this, [this] { mnuClose_Click(); });
    connect(mnuCut, &QAction::triggered, this, [this] { mnuCut_Click(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { mnuCopy_Click(); });
    connect(mnuPaste, &QAction::triggered, this, [this] { mnuPaste_Click(); });
    connect(mnuDelete, &QAction::triggered, this, [this] { mnuDelete_Click(); });
    connect(mnuSpeak, &QAction::triggered, this, [this] { GoSpeak(); });
    connect(mnuStop, &QAction::triggered, this, [this] { StopSpeech(); });
    connect(mnuPause, &QAction::triggered, this, [this] { Pause(); });

    // Their commands are not here yet.
    for (QAction *later :
         {mnuExport, mnuLanguageSettings, mnuProgramSettings, mnuSnipvox, mnuGetMoreTools, mnuHelp,
          mnuSearchForUpdates, mnuGetMoreVoices, mnuSubmitBugReport, mnuAbout})
        later->setEnabled(false);
}

void Form1::createToolbar()
{
    // Neither movable nor floatable, so the toolbar stays fixed at the top.
    Toolbar1 = named(new QToolBar(this), "Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setFixedHeight(px(840));
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    struct Button {
        const char *icon; // empty for a separator
        const char *text;
    };
    // Ten entries in toolbar order; an empty icon makes a separator, so entries 4, 8 and 9 are
    // separators.
    static const Button buttons[10] = {
        {"new", "Neu"},
        {"open", "Öffnen"},
        {"save", "Speichern"},
        {"", ""},
        {"speak", "Sprechen"},
        {"stop", "Stop"},
        {"pause", "Pause"},
        {"", ""},
        {"", ""},
        {"export", "Exportieren"},
    };
    // Separators are actions too, so every entry, separator or button, takes one place in
    // Toolbar1->actions(), and the tenth place is Exportieren.
    for (int i = 0; i < 10; ++i) {
        QAction *a = nullptr;
        if (*buttons[i].icon == '\0') {
            a = Toolbar1->addSeparator();
        } else {
            // Icons come from the resources by name, e.g. "speak" loads :/images/speak.png;
            // captions are read as UTF-8.
            a = Toolbar1->addAction(
                QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(buttons[i].icon))),
                QString::fromUtf8(buttons[i].text));
        }
        // Names run Toolbar1Button1 to Toolbar1Button10 by position, separators included.
        a->setObjectName(QStringLiteral("Toolbar1Button%1").arg(i + 1));
    }
    // Index 9 is the tenth action, the export button; this holds as long as no other action was
    // added to Toolbar1 before.
    Toolbar1->actions().at(9)->setEnabled(false); // the export comes later
    // The number handed on is the 1-based place in actions(): Sprechen is 5, because the separator
    // before it counts.
    connect(Toolbar1, &QToolBar::actionTriggered, this,
            [this](QAction *a) { Toolbar1_ButtonClick(int(Toolbar1->actions().indexOf(a)) + 1); });

    // imgSide is a plain child widget of the toolbar, not an action, so it does not shift the
    // button numbers; it starts at 7080 twips, 472 pixels.
    imgSide = named(new QLabel(Toolbar1), "imgSide");
    imgSide->setGeometry(place(7080, 0, 1695, 855));
}

void Form1::Form_Load(const QString &commandLine)
{
    // Each step that fails records its error and the next one runs; the report at the end
    // shows the last one of this load.
    CurrentError.clear();

    // Other programs find the program folder here.
    Settings::Write(QStringLiteral("data"), QStringLiteral("path"), ProgramFolder());
    // The file dialog's filter, built once: a later language change keeps it until the next start.
    m_fileFilter = GetLanguageString(QStringLiteral("textfiles")) +
                   QStringLiteral(" (*.txt)|*.txt|") +
                   GetLanguageString(QStringLiteral("allfiles")) + QStringLiteral(" (*.*)|*.*");
    // The stored language, "deutsch" when none is stored, is read before SetLanguage applies it.
    CurrentLanguage = Settings::Read(QStringLiteral("data"), QStringLiteral("language"),
                                     QStringLiteral("deutsch"));
    SetLanguage();
    SetListIndexes();
    DeleteAllWaveFiles(); // left over from a run that ended by Exit
    // The panes move into the splitter only now, when the splitter has its fixed width to share
    // out.
    arrangeSplitter();
    LoadControlSettings(); // after SetListIndexes: the saved states win
    LoadSideIcon();
    SetSecondVoiceControlFilename();
    // An empty soundCardPresent function counts as no sound card.
    if (!m_soundCardPresent || !m_soundCardPresent()) {
        CurrentError.set(0, QStringLiteral("Keine Soundkarte installiert."));
        // Shown at once: its number is 0, so the report at the end, which needs a non-zero number,
        // would not show it.
        m_errorReporter.showError();
    }
    // The command line: a text to speak, or a document to open.
    if (commandLine.contains(QStringLiteral("*SPEAK*"))) {
        // Everything but the marker becomes the document text, e.g. "*SPEAK*Hallo" puts "Hallo"
        // into Doc.
        QString text = commandLine;
        text.remove(QStringLiteral("*SPEAK*"));
        setDocumentText(text);
        // With *GO* as well, that marker is also removed from the document text and speaking
        // starts right away.
        if (commandLine.contains(QStringLiteral("*GO*"))) {
            text.remove(QStringLiteral("*GO*"));
            setDocumentText(text);
            GoSpeak();
        }
    } else {
        QString path = commandLine;
        // Quotes are stripped, so a quoted path with spaces works; an empty command line opens
        // nothing.
        path.remove(u'"');
        if (!path.isEmpty()) {
            // Set before the read: a text change replaces it with the character count, while a
            // failed read or an empty missing file leaves it standing.
            setStatusText(path + u' ' + GetLanguageString(QStringLiteral("StatusBar_Opened")));
            const DocumentFile::ReadResult read = DocumentFile::read(path);
            // Only Failed is an error here; Missing goes on like Ok, with an empty text.
            if (read.status == DocumentFile::ReadStatus::Failed) {
                CurrentError.set(read.errorNumber, read.error);
            } else {
                // A missing file is an empty document that Save will create.
                setDocumentText(read.text);
                // The absolute path is kept so later saves no longer depend on the working folder.
                m_documentFileName = QFileInfo(path).absoluteFilePath();
                // setDocumentText has just marked the document modified; a freshly opened file is
                // not.
                markClean();
            }
        }
    }
    if (CurrentError.Number != 0)
        m_errorReporter.showError();
}

void Form1::arrangeSplitter()
{
    // addWidget reparents Doc and Frame2 from Frame1 into the splitter, in this order, so Doc is
    // pane 0.
    roSplitterBar1->addWidget(Doc);
    roSplitterBar1->addWidget(Frame2);
    // Stretch 1 and 0: when the splitter is resized, only the document pane grows or shrinks.
    roSplitterBar1->setStretchFactor(0, 1);
    roSplitterBar1->setStretchFactor(1, 0);
    const int left = px(5915);
    // Sizes in pixels: 5915 twips give 394 for Doc, and with the 592-pixel splitter and 7-pixel
    // handle Frame2 gets 592 - 394 - 7 = 191.
    roSplitterBar1->setSizes(
        {left, roSplitterBar1->width() - left - roSplitterBar1->handleWidth()});
}

bool Form1::LoadControlSettings()
{
    static const QString controls = QStringLiteral("controls");
    // Stored states are whole numbers; anything else fails its step and ends the method.
    const auto readNumber = [](const QString &key, int &value) {
        // A missing key reads as "0"; spaces around the number are allowed, so " 1 " gives 1.
        const QString text = Settings::Read(controls, key, QStringLiteral("0"));
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        if (!ok) {
            CurrentError.set(13, QStringLiteral("Type mismatch"));
            return false;
        }
        // Only 16-bit signed values pass, e.g. 40000 fails with Overflow, not Type mismatch.
        if (number < -32768 || number > 32767) {
            CurrentError.set(6, QStringLiteral("Overflow"));
            return false;
        }
        value = number;
        return true;
    };
    const auto invalid = [] {
        CurrentError.set(380, QStringLiteral("Invalid property value"));
        return false;
    };
    const auto restoreCheck = [&](QCheckBox *box) {
        int state = 0;
        // Keys are the objectNames, the same keys SaveControlSettings writes.
        if (!readNumber(box->objectName(), state))
            return false;
        // Checked is stored as 1 and unchecked as 0; 2 or -1 are rejected.
        if (state != 0 && state != 1)
            return invalid();
        box->setChecked(state == 1);
        return true;
    };
    const auto restoreIndex = [&](QComboBox *list, void (Form1::*handler)()) {
        int index = 0;
        if (!readNumber(list->objectName(), index))
            return false;
        // The first entry of an empty list (no voices at all) is no stored state gone bad.
        if (index == 0 && list->count() == 0)
            return true;
        // -1 passes and clears the selection, the value SaveControlSettings writes for a list with
        // none selected; with three entries, 3 is already out of range.
        if (index < -1 || index >= list->count())
            return invalid();
        {
            // Signals are blocked while the index changes and the handler then runs once by hand,
            // so it runs even when the index was already current.
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(index);
        }
        (this->*handler)();
        return true;
    };
    // The filter goes first: the voice index counts within the filtered list.
    return restoreCheck(chkOnlyReadSelText) && restoreCheck(chkDoSelText) &&
           restoreIndex(Combo1, &Form1::Combo1_Click) && restoreIndex(Combo2, &Form1::Combo2_Click);
}

void Form1::SaveControlSettings()
{
    static const QString controls = QStringLiteral("controls");
    // Written as the numbers LoadControlSettings accepts: 0 or 1 for the boxes, and for the lists
    // the current index, -1 when nothing is selected.
    Settings::Write(controls, QStringLiteral("chkOnlyReadSelText"),
                    QString::number(chkOnlyReadSelText->isChecked() ? 1 : 0));
    Settings::Write(controls, QStringLiteral("chkDoSelText"),
                    QString::number(chkDoSelText->isChecked() ? 1 : 0));
    Settings::Write(controls, QStringLiteral("Combo1"), QString::number(Combo1->currentIndex()));
    Settings::Write(controls, QStringLiteral("Combo2"), QString::number(Combo2->currentIndex()));
}

void Form1::LoadSideIcon()
{
    QPixmap picture;
    // A missing or unreadable picture leaves imgSide empty and records no error.
    if (picture.load(ResourcesFolder() + QStringLiteral("/side.gif")))
        imgSide->setPixmap(picture);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the user cancels or the save fails.
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    // States are saved only on this path, after the user agreed to close.
    SaveControlSettings();
    DeleteAllWaveFiles();
    event->accept();
}

void Form1::mnuClose_Click()
{
    // Exit ends at once: no control states are saved, leftover WAV files go at the next start.
    if (confirmDiscard())
        m_launcher.exitNow(0);
}

bool Form1::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        return true; // menu hovering must not wipe the status text
    case QEvent::Show:
        // The client area stays 592 x 484 below a menu bar of whatever height its texts take.
        setFixedSize(px(8880), px(7260) + menuBar()->sizeHint().height());
        if (!m_centred) {
            m_centred = true;
            // Only the first Show centres the window on its screen's available area; frameGeometry
            // includes the title bar, and adding pos() turns the centre offset into the new
            // position.
            if (const QScreen *s = screen())
                move(s->availableGeometry().center() - frameGeometry().center() + pos());
        }
        break;
    default:
        break;
    }
    // Every event but StatusTip, the handled Show included, still goes on to QMainWindow.
    return QMainWindow::event(event);
}
