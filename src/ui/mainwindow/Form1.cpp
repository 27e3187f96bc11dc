/*
 * Builds the main window in code. The constructor creates the controls, the speaking connections,
 * the menus and toolbar from the command table, and the book support, in that order, and then
 * fixes the window's size. Controls are placed in twips and given objectNames that match those the
 * command and caption tables use. Doc shows the text document owned by m_document. The document's
 * signals keep the title, the caret and the remembered export name in step.
 */
#include "mainwindow/Form1.h"

#include "engine/SpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/CommandTable.h"
#include "program/ProgramName.h"
#include "widgets/InfoBox.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

using Twips::place;
using Twips::px;

namespace
{

// Sets the name and returns the same pointer with its own type, so a control can be created, named
// and stored in one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

// The flags include no maximize button; together with setFixedSize, the window cannot be resized.
Form1::Form1(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_voices(services.voice, services.texts.programFolder(), services.locale),
      m_session(services.voice, services.voice2, services.settings, services.texts.programFolder()),
      m_controlStates(services.settings)
{
    setObjectName(QStringLiteral("Form1"));
    showModified(false);
    setWindowIcon(QIcon(QStringLiteral(":/images/parlora.png")));
    setContextMenuPolicy(Qt::PreventContextMenu); // no menu to hide the toolbar
    // The twips places are made for this font; larger system fonts would clip the captions.
    setFont(WindowFont());
    services.voice.setObjectName(QStringLiteral("Voice"));
    services.voice2.setObjectName(QStringLiteral("Voice2"));
    connect(&m_document, &Document::changed, this, &Form1::Doc_Change);
    connect(&m_document, &Document::modifiedChanged, this, &Form1::showModified);
    // A new or opened document brings its own name to the next export's dialog.
    connect(&m_document, &Document::replaced, this, [this] { m_lastExportName.clear(); });

    createControls();
    connectSpeaking();
    createMenus();
    createToolbar();
    setUpBooks();

    // Fixed only after createMenus has filled the menu bar, whose height is added to the client's.
    setFixedSize(px(8880), px(7260) + menuBar()->sizeHint().height());
    // An application-wide filter: eventFilter sees the events of every object in the program
    // before they are delivered.
    qApp->installEventFilter(this);
}

// Members are destroyed after this body but before the QMainWindow base deletes its children.
// Without this delete, Doc would outlive m_document.
Form1::~Form1()
{
    // The text box goes before the document it shows.
    delete Doc;
}

QString Form1::text(const char *key) const
{
    return m_services.texts.GetLanguageString(QString::fromLatin1(key));
}

QAction *Form1::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name));
}

void Form1::createControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);

    Frame1 = named(new QFrame(client), "Frame1");
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(place(0, 0, 8895, 6135));

    roSplitterBar1 = named(new QSplitter(Qt::Horizontal, Frame1), "roSplitterBar1");
    roSplitterBar1->setGeometry(place(0, 0, 8880, 6135));
    roSplitterBar1->setChildrenCollapsible(false);
    roSplitterBar1->setHandleWidth(px(105));

    // Both panes start as plain children of Frame1; the load hands them to the splitter.
    Doc = named(new QPlainTextEdit(Frame1), "Doc");
    // QPlainTextEdit needs a document laid out by QPlainTextDocumentLayout, so the layout is set
    // before setDocument.
    QTextDocument *text = m_document.textDocument();
    text->setDocumentLayout(new QPlainTextDocumentLayout(text));
    Doc->setDocument(text);
    Doc->setGeometry(place(0, 0, 6015, 6135));
    Doc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Doc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&m_document, &Document::replaced, Doc, [this] { Doc->moveCursor(QTextCursor::Start); });

    Frame2 = named(new QGroupBox(Frame1), "Frame2");
    Frame2->setGeometry(place(6120, 120, 2655, 6015));

    Combo1 = named(new QComboBox(Frame2), "Combo1");
    Combo1->setGeometry(place(120, 240, 2415, 315));
    // activated fires only on a user's choice, not when code sets the index, so filling the list
    // does not run Combo1_Click.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    Combo2 = named(new QComboBox(Frame2), "Combo2");
    Combo2->setGeometry(place(120, 600, 2415, 315));
    connect(Combo2, &QComboBox::activated, this, [this] { Combo2_Click(); });

    // Reached by Tab after the voice list: what the labels on it show, read as one text.
    Shape1 = named(new InfoBox(Frame2), "Shape1");
    Shape1->setGeometry(place(120, 1080, 2415, 855));
    // Shape2 covers the top of Shape1 and is created after it, so it is drawn above it as a dark
    // strip. The labels that follow are created later still and drawn on top, with Label4 in white
    // on the strip.
    auto *shape2 = named(new QFrame(Frame2), "Shape2");
    shape2->setGeometry(place(120, 1080, 2415, 255));
    shape2->setAutoFillBackground(true);
    QPalette strip = shape2->palette();
    strip.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    shape2->setPalette(strip);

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

    auto *shape3 = named(new QFrame(Frame2), "Shape3");
    shape3->setFrameShape(QFrame::HLine);
    shape3->setFrameShadow(QFrame::Sunken);
    shape3->setGeometry(place(120, 1875, 2415, 60));

    // Each label sits at `top` with its slider 240 twips lower. The three pairs start 600 twips
    // apart, at 2280, 2880 and 3480.
    const auto labelAndSlider = [this](const char *labelName, const char *sliderName, int top) {
        auto *label = named(new QLabel(Frame2), labelName);
        label->setGeometry(place(120, top, 2535, 375));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *slider = named(new QSlider(Qt::Horizontal, Frame2), sliderName);
        slider->setGeometry(place(120, top + 240, 2415, 375));
        label->setBuddy(slider); // its caption names it for screen readers
        return slider;
    };
    Slider1 = labelAndSlider("Label1", "Slider1", 2280);
    Slider2 = labelAndSlider("Label2", "Slider2", 2880);
    Slider3 = labelAndSlider("Label3", "Slider3", 3480);

    chkOnlyReadSelText = named(new QCheckBox(Frame2), "chkOnlyReadSelText");
    chkOnlyReadSelText->setGeometry(place(120, 4200, 2415, 255));
    chkDoSelText = named(new QCheckBox(Frame2), "chkDoSelText");
    chkDoSelText->setGeometry(place(120, 4440, 2415, 255));

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(px(255));
    setStatusBar(StatusBar1);
    // The language an open book names, beside the status text.
    lblBookLanguage = named(new QLabel(StatusBar1), "lblBookLanguage");
    StatusBar1->addPermanentWidget(lblBookLanguage);
    lblBookLanguage->hide();
}

void Form1::createMenus()
{
    // Holds the menu opened by the last row without a menu field. A command row before any such
    // row would find it null.
    QMenu *menu = nullptr;
    for (const Command &command : MainWindowCommands()) {
        if (!command.menu) {
            menu = named(menuBar()->addMenu(QString()), command.name);
            named(menu->menuAction(), command.name);
            continue;
        }
        if (command.separatorBefore)
            menu->addSeparator();
        auto *a = named(new QAction(this), command.name);
        a->setShortcut(QKeySequence(command.shortcut));
        if (command.shortcut != QKeyCombination(Qt::Key_unknown))
            m_shortcutActions << a;
        menu->addAction(a);
        if (command.handler)
            connect(a, &QAction::triggered, this,
                    [this, run = command.handler] { (this->*run)(); });
        else
            a->setEnabled(false); // its command is not here yet
    }
}

void Form1::createToolbar()
{
    Toolbar1 = named(new QToolBar(this), "Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setFixedHeight(px(840));
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    // Slots are filled from 1 to 10, and a slot no row claims becomes a separator. With this
    // table, slots 4, 8 and 9 are separators. find_if takes the first row with the slot, so a
    // second row with the same slot is ignored.
    for (int slot = 1; slot <= 10; ++slot) {
        const auto commands = MainWindowCommands();
        const auto command =
            std::find_if(commands.begin(), commands.end(),
                         [slot](const Command &c) { return c.toolbarSlot == slot; });
        QAction *button = nullptr;
        if (command == commands.end()) {
            button = Toolbar1->addSeparator();
        } else {
            button = Toolbar1->addAction(
                QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(command->icon))),
                QString::fromUtf8(command->initialText));
            button->setEnabled(command->handler != nullptr);
        }
        button->setObjectName(QStringLiteral("Toolbar1Button%1").arg(slot));
    }
    // Each slot added exactly one action, separators included, so an action's index in actions()
    // plus one is its slot number from 1 to 10.
    connect(Toolbar1, &QToolBar::actionTriggered, this,
            [this](QAction *a) { Toolbar1_ButtonClick(int(Toolbar1->actions().indexOf(a)) + 1); });

    // A child label placed by geometry, not added as an action, so it leaves the button indexes
    // unchanged.
    imgSide = named(new QLabel(Toolbar1), "imgSide");
    imgSide->setGeometry(place(7080, 0, 1695, 855));
}

void Form1::showModified(bool modified)
{
    // An open book's title before the program's name; the marker stays last.
    const QString title = m_document.bookTitle();
    // For example, a book titled " My  Book " gives "My Book - " followed by the program name,
    // with "*" after it when modified. Without a book, only the program name shows.
    const QString caption =
        title.isEmpty() ? ProgramName : title.simplified() + QStringLiteral(" - ") + ProgramName;
    setWindowTitle(modified ? caption + u'*' : caption);
}

void Form1::setStatusText(const QString &text)
{
    StatusBar1->showMessage(text);
}

bool Form1::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Returning true marks the tip handled, so QMainWindow never shows hover tips in
        // StatusBar1.
        return true; // menu hovering must not wipe the status text
    case QEvent::Show:
        // The client area stays 592 x 484 below a menu bar of whatever height its texts take.
        setFixedSize(px(8880), px(7260) + menuBar()->sizeHint().height());
        // Centred only on the first Show; later Shows leave the window where it is. The move adds
        // to pos() the gap between the centre of the screen's available area and the frame's
        // centre, so the whole frame, title bar included, ends up centred.
        if (!m_centred) {
            m_centred = true;
            if (const QScreen *s = screen())
                move(s->availableGeometry().center() - frameGeometry().center() + pos());
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}
