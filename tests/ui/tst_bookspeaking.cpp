// A book through the real engine: opened from the command line, spoken from its second
// chapter with the marks in that chapter's text, and exported one file per chapter.
#include "BookFixtures.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "mainwindow/BookCommands.h"
#include "mainwindow/MainWindow.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "SoundFiles.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "dialogs/ChapterDialog.h"

using namespace BookFixtures;

class TestBookSpeaking : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    QTemporaryDir dir;
    MemorySettings settings;
    TextLookup texts{env.folder()};
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    RecordingErrorReporter reporter;
    std::unique_ptr<EspeakSpeechControl> voice, voice2;
    std::unique_ptr<MainWindow> form;
    QPlainTextEdit *doc = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        if (!SoundCardPresent()) {
            if (SoundServerRequired())
                QFAIL("scripts/test started a sound server, but it lists no output");
            QSKIP("no sound server; scripts/test starts one");
        }
        const QByteArray nav = Xhtml("<nav epub:type=\"toc\"><ol>"
                                     "<li><a href=\"a.xhtml\">Erstes Kapitel</a></li>"
                                     "<li><a href=\"b.xhtml\">Zweites Kapitel</a></li>"
                                     "<li><a href=\"c.xhtml\">Drittes Kapitel</a></li></ol></nav>");
        Write(
            dir.filePath(QStringLiteral("buch.epub")),
            Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Am Anfang war das Wort.</p>")},
                  {QStringLiteral("b.xhtml"), Xhtml("<p>Die Katze schläft im warmen Garten.</p>")},
                  {QStringLiteral("c.xhtml"), Xhtml("<p>Zum Schluss regnet es.</p>")}},
                 nav, "<dc:title>Drei Kapitel</dc:title><dc:language>de</dc:language>"));
        env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
        settings.write("controls", "chkDoSelText", "1");
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        voice = std::make_unique<EspeakSpeechControl>(SpeechEngine::shared());
        voice2 = std::make_unique<EspeakSpeechControl>(SpeechEngine::shared());
        form = std::make_unique<MainWindow>(MainWindowServices{
            settings, texts, prompts, launcher, reporter, *voice, *voice2, [] { return true; }});
        form->load(dir.filePath(QStringLiteral("buch.epub")));
        QTRY_VERIFY_WITH_TIMEOUT(!form->books().importJob().running(), 20000);
        QCOMPARE(form->document().chapters().size(), 3);
        auto *speed = form->findChild<QSlider *>("Slider1");
        speed->setValue(speed->maximum());
        doc = form->findChild<QPlainTextEdit *>("Doc");
        // The book's language leads the voice list.
        QVERIFY(form->findChild<QComboBox *>("Combo2")->itemText(0).startsWith(u"German"));
    }

    void speaksFromTheSecondChapter()
    {
        QStringList marks;
        QList<int> starts;
        connect(doc, &QPlainTextEdit::selectionChanged, this, [&] {
            const QTextCursor cursor = doc->textCursor();
            if (cursor.hasSelection() &&
                (starts.isEmpty() || starts.last() != cursor.selectionStart())) {
                marks << cursor.selectedText();
                starts << cursor.selectionStart();
            }
        });
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<ChapterDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QListWidget *>("lstChapters")->setCurrentRow(1);
            dialog->accept();
        });
        form->goToChapter();
        const QList<Chapter> chapters = form->document().chapters();
        QCOMPARE(doc->textCursor().position(), chapters[1].position);

        form->speakFromCursor();
        QVERIFY(reporter.shown.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(voice->Busy() == 0, 30000);
        // From the first word of the second chapter on; none before it.
        QVERIFY(!marks.isEmpty());
        QCOMPARE(marks.first(), QStringLiteral("Die"));
        QCOMPARE(starts.first(), chapters[1].position);
        for (const int start : starts)
            QVERIFY(start >= chapters[1].position);
        QVERIFY(marks.contains(QStringLiteral("Garten")));
        QVERIFY(reporter.shown.isEmpty());
    }

    void exportsOneFilePerChapter()
    {
        const QString target = dir.filePath(QStringLiteral("hören.wav"));
        prompts.answerSave(target);
        form->exportChapters();
        QVERIFY2(prompts.pending() == 0, "the dialog was asked");
        QStringList files =
            QDir(dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
        QCOMPARE(files,
                 (QStringList{"hören-001 Erstes Kapitel.wav", "hören-002 Zweites Kapitel.wav",
                              "hören-003 Drittes Kapitel.wav"}));
        for (const QString &file : files)
            QVERIFY2(SoundFiles::Seconds(dir.filePath(file)) > 0.5, qPrintable(file));
        QVERIFY(reporter.shown.isEmpty());
    }
};

QTEST_MAIN(TestBookSpeaking)
#include "tst_bookspeaking.moc"
