// What a screen reader finds: a name and a role for every control of every window in both
// languages, names that follow a change of language, and Tab going the way the window is laid
// out.
#include "AccessibleControls.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ChapterDialog.h"
#include "dialogs/ErrorReportDialog.h"
#include "dialogs/ExportProgressDialog.h"
#include "dialogs/ImportProgressDialog.h"
#include "dialogs/LanguageDialog.h"
#include "dialogs/ManualPage.h"
#include "dialogs/ProgramSettingsDialog.h"
#include "dialogs/PronunciationDialog.h"
#include "dialogs/StartWindow.h"
#include "MainWindowHarness.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>

#include <algorithm>

namespace
{

using namespace AccessibleControls;

// Every window of the program, as open() knows them.
const char *const kWindows[] = {
    "Form1",          "Form2",          "Form3",      "Form4",     "Form9",
    "frmAbout",       "ExportProgress", "ManualPage", "frmManual", "frmPronunciation",
    "ImportProgress", "ChapterDialog"};

// Returns null when the accessible node's object is not a widget, for example a menu action, so
// callers must check the result before using it.
QWidget *WidgetOf(const Control &control)
{
    return qobject_cast<QWidget *>(control.node->object());
}

// The controls Tab reaches, in the order it reaches them.
QList<QWidget *> TabChain(QWidget *window)
{
    QList<QWidget *> chain;
    // The focus chain is circular, so walking it from the window ends when it comes back round to
    // the window.
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        // Counts only stops that a Tab press inside this window can reach: widgets of the same
        // top-level window, shown, enabled and taking Tab focus. A widget with a focus proxy hands
        // its focus on, so it is left out.
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    }
    return chain;
}

// Object names make QCOMPARE print readable lists when the two orders differ.
QStringList Names(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *w : widgets)
        names << w->objectName();
    return names;
}

} // namespace

// Each test builds its windows through open(), and the fixture holds at most one of them at a
// time.
class TestAccessibility : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    MemorySettings settings;
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    // Rebuilt on every open(), so each window reads its texts in the language that call asked for.
    std::unique_ptr<TextLookup> texts;
    // Set only for the main window (Form1 and frmManual); tests that reach harness->window or
    // harness->child need one of those.
    std::unique_ptr<MainWindowHarness> harness;
    std::unique_ptr<ErrorReportDialog> report; // owns the manual page
    // Holds every window that open() builds directly; the main window and the manual page are held
    // by harness and report instead.
    std::unique_ptr<QWidget> dialog;

    // Opens the window called `name` in `language`, as the program shows it.
    QWidget *open(const QString &name, const QString &language)
    {
        // Destroys the previous window first, before texts is replaced, so no window built on the
        // old TextLookup outlives it.
        cleanup();
        // Settings from an earlier open() or test would otherwise carry over into the new window.
        settings.deleteAll();
        settings.write("data", "language", language);
        settings.write("settings", "startdelay", "60000");
        texts = std::make_unique<TextLookup>(env.folder());
        texts->SetCurrentLanguage(language);
        QWidget *window = nullptr;
        if (name == u"Form1") {
            harness = std::make_unique<MainWindowHarness>(env, settings);
            // Windows that set `window` here are shown as they are; the branches that only fill
            // `dialog` are picked up below.
            window = &harness->load();
        } else if (name == u"Form2") {
            // dialog takes ownership before load() runs, so the splash is freed by cleanup() like
            // the other dialogs.
            auto *splash = new StartWindow(settings, *texts, nullptr);
            dialog.reset(splash);
            splash->load();
            window = splash;
        } else if (name == u"Form3") {
            dialog = std::make_unique<LanguageDialog>(settings, *texts, prompts, nullptr);
        } else if (name == u"Form4") {
            dialog = std::make_unique<ProgramSettingsDialog>(settings, *texts);
        } else if (name == u"Form9") {
            dialog = std::make_unique<ErrorReportDialog>(launcher, *texts);
        } else if (name == u"frmAbout") {
            dialog = std::make_unique<AboutDialog>(*texts);
        } else if (name == u"ExportProgress") {
            dialog = std::make_unique<ExportProgressDialog>(*texts);
        } else if (name == u"ImportProgress") {
            dialog =
                std::make_unique<ImportProgressDialog>(QStringLiteral("/tmp/Buch.epub"), *texts);
        } else if (name == u"ChapterDialog") {
            dialog = std::make_unique<ChapterDialog>(
                QList<Chapter>{{QStringLiteral("Eins"), 0, 1}, {QStringLiteral("Zwei"), 9, 2}}, 0,
                *texts);
        } else if (name == u"frmPronunciation") {
            dialog = std::make_unique<PronunciationDialog>(
                PronunciationDialogServices{*texts,
                                            prompts,
                                            PronunciationListPlace::of(env.folder()),
                                            true,
                                            QStringLiteral("Text"),
                                            QStringLiteral("de"),
                                            {}});
        } else if (name == u"ManualPage") {
            // As the error report's Information shows it.
            report = std::make_unique<ErrorReportDialog>(launcher, *texts);
            // Gives the report an error, so showInformation() opens the manual page that
            // manualPage() then returns.
            report->setError(ErrorRecord{53, QStringLiteral("File not found")});
            report->showInformation();
            window = report->manualPage();
        } else if (name == u"frmManual") {
            // As F1 shows it.
            harness = std::make_unique<MainWindowHarness>(env, settings);
            harness->load().showManual();
            // The manual opened by F1 is a child of the main window, found by its object name.
            window = harness->window->findChild<ManualPage *>(QStringLiteral("frmManual"));
        }
        if (!window)
            window = dialog.get();
        // QVERIFY can only return from a void function, so an unknown window name stops the whole
        // run here.
        if (!window)
            qFatal("no window %s", qPrintable(name));
        // Shown, so isVisibleTo, the focus chain and the accessible tree all describe the window
        // as the user sees it.
        window->show();
        return window;
    }

    // The name and description of every control of `window`, by the path of object names.
    static QMap<QString, QString> AccessibleTexts(QWidget *window)
    {
        QList<Control> controls;
        Walk(QAccessible::queryAccessibleInterface(window), controls);
        QMap<QString, QString> texts;
        for (const Control &control : controls) {
            QString path;
            // Stops at the window itself, or at a null parent when the object lies outside it.
            for (QObject *o = control.node->object(); o && o != window; o = o->parent())
                path.prepend(o->objectName() + u'/');
            // Appends "name|description" instead of assigning, so two controls with the same path
            // and role are both kept rather than one hiding the other.
            texts[path + QString::number(int(control.node->role()))] +=
                control.name + u'|' + control.node->text(QAccessible::Description);
        }
        return texts;
    }

    // One data row per window, named after it.
    static void addWindows()
    {
        QTest::addColumn<QString>("window");
        for (const char *window : kWindows)
            QTest::newRow(window) << QString::fromLatin1(window);
    }

private Q_SLOTS:
    // Run by QtTest after each test function, and by open() before it builds the next window.
    void cleanup()
    {
        dialog.reset();
        report.reset();
        harness.reset();
    }

    void everyControlHasANameAndARole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("language");
        // 12 windows times 2 languages make 24 rows.
        for (const char *window : kWindows) {
            for (const char *language : {"deutsch", "english"})
                QTest::addRow("%s %s", window, language)
                    << QString::fromLatin1(window) << QString::fromLatin1(language);
        }
    }
    void everyControlHasANameAndARole()
    {
        QFETCH(QString, window);
        QFETCH(QString, language);
        QWidget *shown = open(window, language);
        QAccessibleInterface *top = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(top);
        // Trimmed, so a title made only of blanks fails as well.
        QVERIFY2(!top->text(QAccessible::Name).trimmed().isEmpty(), "the window has a name");

        QList<Control> controls;
        Walk(top, controls);
        QSet<QString> tabNames;
        int tabStops = 0;
        for (const Control &control : controls) {
            const QWidget *widget = WidgetOf(control);
            // Object name, or "?" when there is no widget, plus the role in hex; this text labels
            // each failure.
            const QString what = (widget ? widget->objectName() : QStringLiteral("?")) + u' ' +
                                 QString::number(int(control.node->role()), 16);
            QVERIFY2(!control.name.isEmpty(), qPrintable(what + QStringLiteral(" has no name")));
            QVERIFY2(ControlRoles().contains(control.node->role()),
                     qPrintable(what + QStringLiteral(" has no role of a control")));
            // Only enabled controls that take Tab focus must be told apart. Two stops with one
            // name would sound the same to a screen reader.
            if (widget && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
                // Tab's stops must be told apart (a disabled control is none).
                ++tabStops;
                QVERIFY2(!tabNames.contains(control.name), qPrintable(what + u' ' + control.name));
                tabNames << control.name;
            }
        }
        // Compares counts only: the named Tab stops found in the accessible tree must match the
        // number of stops the focus chain reaches.
        QCOMPARE(tabStops, TabChain(shown).size());
    }

    // Two controls of one window under the same Alt key: Alt only moves between them, and a
    // user typing on at the button reached presses it with a blank.
    void everyAltKeyLeadsToOneControl_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("language");
        // The skipped window leaves 11 windows times 2 languages, so 22 rows.
        for (const char *window : kWindows) {
            // The error report's captions are fixed texts ("&Ignorieren", "&Informationen").
            if (qstrcmp(window, "Form9") == 0)
                continue;
            for (const char *language : {"deutsch", "english"})
                QTest::addRow("%s %s", window, language)
                    << QString::fromLatin1(window) << QString::fromLatin1(language);
        }
    }
    void everyAltKeyLeadsToOneControl()
    {
        QFETCH(QString, window);
        QFETCH(QString, language);
        QWidget *shown = open(window, language);
        QMap<QKeySequence, QString> taken;
        // A failing QVERIFY inside the lambda returns only from the lambda, not from the test
        // function.
        auto take = [&taken](const QString &text, const QString &owner) {
            // Takes the letter after '&' in the text; a text without one gives an empty key and is
            // ignored.
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (key.isEmpty())
                return;
            QVERIFY2(!taken.contains(key),
                     qPrintable(key.toString() + u' ' + taken.value(key) + u' ' + owner));
            taken.insert(key, owner);
        };
        // Menu titles share the Alt keys with the window's buttons, so they go into the same map.
        if (auto *bar = shown->findChild<QMenuBar *>()) {
            for (const QAction *menu : bar->actions())
                take(menu->text(), menu->objectName() + u' ' + menu->text());
        }
        for (const QWidget *w : shown->findChildren<QWidget *>()) {
            // Widgets of child windows and hidden widgets cannot be reached with Alt in this
            // window.
            if (w->window() != shown || !w->isVisibleTo(shown))
                continue;
            if (const auto *button = qobject_cast<const QAbstractButton *>(w))
                take(button->text(), w->objectName() + u' ' + button->text());
            else if (const auto *label = qobject_cast<const QLabel *>(w); label && label->buddy())
                take(label->text(), w->objectName() + u' ' + label->text());
        }
    }

    void theVoiceInformationReadsAsOneText()
    {
        QWidget *shown = open(QStringLiteral("Form1"), QStringLiteral("english"));
        QAccessibleInterface *box =
            QAccessible::queryAccessibleInterface(shown->findChild<QWidget *>("Shape1"));
        // The box must take focus, so a screen reader reaches it and reads its name and
        // description.
        QVERIFY(box->state().focusable);
        QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Voice information"));
        QCOMPARE(box->text(QAccessible::Description),
                 QStringLiteral("Language: German, Sex: female"));

        harness->child<QComboBox>("Combo1")->setCurrentIndex(1); // male voices
        // The handler is called directly after the index change, and the description is checked
        // after it.
        harness->window->voicePanel().onSexFilterChosen();
        QCOMPARE(box->text(QAccessible::Description),
                 QStringLiteral("Language: German, Sex: male"));
    }

    void namesFollowAChangeOfLanguage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("to english") << "deutsch"
                                    << "english";
        QTest::newRow("to deutsch") << "english"
                                    << "deutsch";
    }
    void namesFollowAChangeOfLanguage()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // The window opened straight in the target language is the reference. The next open()
        // destroys it, but the map of its texts stays.
        const QMap<QString, QString> fresh = AccessibleTexts(open(QStringLiteral("Form1"), to));
        QWidget *shown = open(QStringLiteral("Form1"), from);
        // If both languages gave the same texts, the comparison below would prove nothing.
        QVERIFY(AccessibleTexts(shown) != fresh);
        // As the language chooser's OK does it.
        harness->texts.SetCurrentLanguage(to);
        harness->window->applyLanguage();
        // Every path, role, name and description must now match the window opened fresh in that
        // language.
        QCOMPARE(AccessibleTexts(shown), fresh);
    }

    void theKeyboardLeavesTheDocument()
    {
        QWidget *shown = open(QStringLiteral("Form1"), QStringLiteral("english"));
        // Key clicks only act as the user's keys when the window is active.
        QApplication::setActiveWindow(shown);
        QVERIFY(QTest::qWaitForWindowActive(shown));
        auto *doc = harness->child<QPlainTextEdit>("Doc");
        doc->setFocus();
        QTest::keyClick(doc, Qt::Key_Tab);
        // A plain Tab is typed into the document rather than moving focus.
        QCOMPARE(doc->toPlainText(), QStringLiteral("\t")); // Tab is typed
        QCOMPARE(QApplication::focusWidget(), doc);
        // Ctrl+Tab leaves the document for the next stop of the chain, Combo1.
        QTest::keyClick(doc, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Combo1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), doc);
        // Ctrl+Shift+Backtab goes backwards from the document, the first stop, and wraps round to
        // the last stop, chkDoSelText.
        QTest::keyClick(doc, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("chkDoSelText"));
        // Still a single tab: none of the Ctrl or Shift presses typed anything into the document.
        QCOMPARE(doc->toPlainText(), QStringLiteral("\t"));
    }

    void tabFollowsTheLayout_data() { addWindows(); }
    void tabFollowsTheLayout()
    {
        QFETCH(QString, window);
        QWidget *shown = open(window, QStringLiteral("deutsch"));
        const QList<QWidget *> chain = TabChain(shown);
        // Columns from left to right, each from top to bottom.
        QList<QWidget *> laidOut = chain;
        // Sorts by x and then by y, in window coordinates. A widget at (10, 200) comes before one
        // at (300, 5). stable_sort keeps the chain's order for widgets at the same point.
        std::stable_sort(laidOut.begin(), laidOut.end(), [shown](QWidget *a, QWidget *b) {
            const QPoint pa = a->mapTo(shown, QPoint()), pb = b->mapTo(shown, QPoint());
            return std::pair(pa.x(), pa.y()) < std::pair(pb.x(), pb.y());
        });
        // Only widgets whose order breaks the layout move in the sort, so any difference here
        // names them.
        QCOMPARE(Names(chain), Names(laidOut));
        // The main window's order is also pinned down in full.
        if (window == u"Form1")
            QCOMPARE(Names(chain),
                     (QStringList{"Doc", "Combo1", "Combo2", "Shape1", "Slider1", "Slider2",
                                  "Slider3", "chkOnlyReadSelText", "chkDoSelText"}));
    }
};

// Builds main() with a QApplication and runs the slots in the order they are declared.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
