/*
 * Builds the document window and wires it together. The constructor sets up the members that
 * depend on the services, then creates the controls, the keyboard handler, the book commands, the
 * speech connections, the menus and the toolbar, in that order, and fixes the window's size. The
 * order matters: createMenus hands shortcuts to m_keys, and BookCommands needs the editor. Several
 * document signals keep the caption, the export name, the subtitle state, the caret and the book
 * display in step. Status texts are stored as functions so they can be composed again. event()
 * keeps menu hovering from wiping the status text, centres the window on its first show and shows
 * a waiting subtitle report afterwards.
 */
#include "mainwindow/MainWindow.h"

#include "engine/SpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/BookCommands.h"
#include "mainwindow/CommandTable.h"
#include "mainwindow/VoicePanel.h"
#include "mainwindow/WindowKeys.h"
#include "program/ProgramName.h"
#include "text/LanguageNames.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using Twips::place;
using Twips::px;

namespace
{

// Sets the objectName and returns the same pointer, so a control can be created and named in one
// expression; action() and the findChild lookups find controls by these names.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

// Members are initialised in declaration order. m_document, m_session and m_subtitles are all
// declared before m_export, so the references handed to it point to constructed objects.
MainWindow::MainWindow(const MainWindowServices &services, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_voices(services.voice, services.texts.programFolder(), services.locale),
      m_session(services.voice, services.voice2, services.settings, services.texts.programFolder()),
      m_controlStates(services.settings),
      m_export(
          m_services, m_document, m_session, m_subtitles, *this, [this] { speakChosenText(); },
          [this](qsizetype start, qsizetype end) { speakRange(start, end); },
          [this](std::function<QString()> compose) { showStatus(std::move(compose)); })
{
    setObjectName(QStringLiteral("Form1"));
    showModified(false);
    setWindowIcon(QIcon(QStringLiteral(":/images/parlora.png")));
    setContextMenuPolicy(Qt::PreventContextMenu); // no menu to hide the toolbar
    // The twips places are made for this font; larger system fonts would clip the captions.
    setFont(WindowFont());
    services.voice.setObjectName(QStringLiteral("Voice"));
    services.voice2.setObjectName(QStringLiteral("Voice2"));
    connect(&m_document, &Document::changed, this, &MainWindow::onDocumentChanged);
    connect(&m_document, &Document::modifiedChanged, this, &MainWindow::showModified);
    // A new or opened document brings its own name to the next export's dialog.
    connect(&m_document, &Document::replaced, this, [this] {
        m_export.forgetName();
        m_subtitles.reset();
    });

    createControls();
    // m_keys must exist before createMenus, which registers each shortcut with it.
    m_keys = new WindowKeys(
        *this, *m_editor, [this] { openProgramFolder(); },
        [this](bool next) { focusNextPrevChild(next); });
    // This comes after createControls because it takes *m_editor.
    m_books = new BookCommands(
        m_services, m_document, *this, *m_editor, [this] { return confirmDiscard(); },
        [this](std::function<QString()> compose) { showStatus(std::move(compose)); });
    connectSpeaking();
    createMenus();
    createToolbar();
    connect(&m_document, &Document::replaced, this, &MainWindow::showBook);
    // Run once for the starting document so that the caption, the language label and the chapter
    // commands are right before any book is opened. It needs the menus, because action() finds
    // those commands by name.
    showBook();

    // The menu bar's height is added to the fixed twips height. It is taken again on each Show,
    // since its texts can change its height.
    setFixedSize(px(8880), px(7260) + menuBar()->sizeHint().height());
    // An application-wide filter: m_keys sees the events of every object in the application before
    // they do.
    qApp->installEventFilter(m_keys);
}

// Qt deletes child widgets only in the QWidget destructor, which runs after members such as
// m_document are destroyed; without this line the editor would outlive its document.
MainWindow::~MainWindow()
{
    // The text box goes before the document it shows.
    delete m_editor;
}

QString MainWindow::text(const char *key) const
{
    return m_services.texts.GetLanguageString(QString::fromLatin1(key));
}

QAction *MainWindow::action(const char *name) const
{
    // findChild searches all descendants and returns nullptr if no child has the name, so this
    // works only after the controls and menus have been named.
    return findChild<QAction *>(QString::fromLatin1(name));
}

void MainWindow::createControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);

    m_splitterFrame = named(new QFrame(client), "Frame1");
    m_splitterFrame->setFrameShape(QFrame::NoFrame);
    m_splitterFrame->setGeometry(place(0, 0, 8895, 6135));

    m_splitter = named(new QSplitter(Qt::Horizontal, m_splitterFrame), "roSplitterBar1");
    m_splitter->setGeometry(place(0, 0, 8880, 6135));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(px(105));

    // Both panes start as plain children of the frame; the load hands them to the splitter.
    m_editor = named(new QPlainTextEdit(m_splitterFrame), "Doc");
    QTextDocument *text = m_document.textDocument();
    // QPlainTextEdit needs its document to use a QPlainTextDocumentLayout, so the layout is set
    // before setDocument.
    text->setDocumentLayout(new QPlainTextDocumentLayout(text));
    m_editor->setDocument(text);
    m_editor->setGeometry(place(0, 0, 6015, 6135));
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&m_document, &Document::replaced, m_editor,
            [this] { m_editor->moveCursor(QTextCursor::Start); });

    m_voicePanel = new VoicePanel(m_voices, m_services.texts, m_splitterFrame);
    m_voicePanel->setGeometry(place(6120, 120, 2655, 6015));

    // In the panel's frame below the sliders, though they steer the document's speech.
    m_readSelectionOnly = named(new QCheckBox(m_voicePanel), "chkOnlyReadSelText");
    m_readSelectionOnly->setGeometry(place(120, 4200, 2415, 255));
    m_markSpokenWord = named(new QCheckBox(m_voicePanel), "chkDoSelText");
    m_markSpokenWord->setGeometry(place(120, 4440, 2415, 255));

    m_statusBar = named(new QStatusBar(this), "StatusBar1");
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setFixedHeight(px(255));
    setStatusBar(m_statusBar);
    // The language an open book names, beside the status text.
    m_bookLanguage = named(new QLabel(m_statusBar), "lblBookLanguage");
    m_statusBar->addPermanentWidget(m_bookLanguage);
    m_bookLanguage->hide();
}

void MainWindow::createMenus()
{
    // The command table is flat. An entry with no menu starts a new top-level menu, and the
    // entries after it go into that menu until the next such entry, so the table has to begin with
    // a menu entry.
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
        // Only commands that have a real key combination are handed to the key handler.
        if (command.shortcut != QKeyCombination(Qt::Key_unknown))
            m_keys->addCommand(a);
        menu->addAction(a);
        if (command.handler)
            connect(a, &QAction::triggered, this,
                    [this, run = command.handler] { (this->*run)(); });
        else
            a->setEnabled(false); // its command is not here yet
    }
}

void MainWindow::createToolbar()
{
    m_toolbar = named(new QToolBar(this), "Toolbar1");
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setFixedHeight(px(840));
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    // There are ten slots. A slot with no command becomes a separator, so action i-1 in the
    // toolbar's actions always belongs to slot i.
    for (int slot = 1; slot <= 10; ++slot) {
        const auto commands = MainWindowCommands();
        const auto command =
            std::find_if(commands.begin(), commands.end(),
                         [slot](const Command &c) { return c.toolbarSlot == slot; });
        QAction *button = nullptr;
        if (command == commands.end()) {
            button = m_toolbar->addSeparator();
        } else {
            button = m_toolbar->addAction(
                QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(command->icon))),
                QString::fromUtf8(command->initialText));
            button->setEnabled(command->handler != nullptr);
        }
        button->setObjectName(QStringLiteral("Toolbar1Button%1").arg(slot));
    }
    connect(m_toolbar, &QToolBar::actionTriggered, this, [this](QAction *a) {
        // The action's index plus one is its slot: the third action has index 2 and is slot 3. The
        // side picture is a child widget, not an action, so it does not shift this count.
        onToolbarButtonClicked(int(m_toolbar->actions().indexOf(a)) + 1);
    });

    // A child label placed in fixed twips over the toolbar's right end, not an action.
    m_sidePicture = named(new QLabel(m_toolbar), "imgSide");
    m_sidePicture->setGeometry(place(7080, 0, 1695, 855));
}

void MainWindow::showModified(bool modified)
{
    // An open book's title before the program's name; the marker stays last.
    const QString title = m_document.bookTitle().simplified();
    // For example, the title "Alice" gives "Alice - " followed by the program name, and a modified
    // document adds "*" after it.
    const QString caption =
        title.isEmpty() ? ProgramName : title + QStringLiteral(" - ") + ProgramName;
    setWindowTitle(modified ? caption + u'*' : caption);
}

void MainWindow::showBook()
{
    showModified(m_document.isModified());
    const QString language = m_document.bookLanguage();
    showBookLanguage();
    // Its voices first; the voice chosen stays chosen.
    m_voices.SetBookLanguage(language);
    // The list is rebuilt after SetBookLanguage so that its order reflects the book's language.
    m_voicePanel->relistVoices();
    // Both chapter commands are enabled only when the document has chapters.
    const bool chapters = !m_document.chapters().isEmpty();
    action("mnuGoToChapter")->setEnabled(chapters);
    action("mnuExportChapters")->setEnabled(chapters);
}

void MainWindow::showBookLanguage()
{
    const QString language = m_document.bookLanguage();
    m_bookLanguage->setVisible(!language.isEmpty());
    if (language.isEmpty())
        return;
    QString shown = text("StatusBar_BookLanguage");
    // The "%s" in the translated text is replaced by the tag's language name in the interface
    // language.
    shown.replace(QStringLiteral("%s"),
                  LanguageNameOfTag(m_services.texts.programFolder(),
                                    m_services.texts.CurrentLanguage(), language));
    m_bookLanguage->setText(shown);
}

void MainWindow::openFile(const QString &path)
{
    m_books->open(path);
}

void MainWindow::goToChapter()
{
    m_books->goToChapter();
}

void MainWindow::showStatus(std::function<QString()> compose)
{
    // The function is kept so that it can be called again later; the message shown now is this
    // call's result.
    m_status = std::move(compose);
    m_statusBar->showMessage(m_status());
}

void MainWindow::showStatusText(const char *key)
{
    showStatus([this, key] { return text(key); });
}

bool MainWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // Returning true consumes the event, so QMainWindow never shows a hovered item's tip in
        // the status bar.
        return true; // menu hovering must not wipe the status text
    case QEvent::Show:
        // The client area stays 592 x 484 below a menu bar of whatever height its texts take.
        setFixedSize(px(8880), px(7260) + menuBar()->sizeHint().height());
        // m_centred limits centring to the first Show; later Show events leave the window where it
        // is.
        if (!m_centred) {
            m_centred = true;
            if (const QScreen *s = screen())
                move(s->availableGeometry().center() - frameGeometry().center() + pos());
        }
        if (!m_subtitleReport.isEmpty())
            QTimer::singleShot(0, this, &MainWindow::showSubtitleReport);
        break;
    default:
        break;
    }
    // Every event, including Show, still goes on to QMainWindow.
    return QMainWindow::event(event);
}
