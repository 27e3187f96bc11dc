// A book through the real engine: opened from the command line, spoken from its second
// chapter with the marks in that chapter's text, exported into one file with its chapters
// marked and one file per chapter, each tagged by the book.
#include "BookFixtures.h"
#include "engine/EspeakSpeechControl.h"
#include "engine/SoundDevices.h"
#include "engine/SpeechEngine.h"
#include "i18n/TextLookup.h"
#include "mainwindow/BookCommands.h"
#include "mainwindow/MainWindow.h"
#include "platform/SoundCheck.h"
#include "RecordingErrorReporter.h"
#include "RecordingLauncher.h"
#include "ScriptedPrompts.h"
#include "settings/MemorySettings.h"
#include "SoundFiles.h"
#include "SubtitleChecks.h"
#include "TagReaders.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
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

// The slots run in their declared order on one main window and one book, both set up in
// initTestCase.
class TestBookSpeaking : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Holds the book and every export, and is removed with the fixture.
    QTemporaryDir dir;
    MemorySettings settings;
    TextLookup texts{env.folder()};
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    RecordingErrorReporter reporter;
    KnownSoundCheck soundCheck{true};
    // Two controls on the same shared engine, passed to the main window as its two voices.
    std::unique_ptr<EspeakSpeechControl> voice, voice2;
    std::unique_ptr<MainWindow> form;
    QPlainTextEdit *doc = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Skips without a sound output, but fails when SoundServerRequired() says a server should
        // have been there.
        if (!SoundCardPresent()) {
            if (SoundServerRequired())
                QFAIL("scripts/test started a sound server, but it lists no output");
            QSKIP("no sound server; scripts/test starts one");
        }
        // The table of contents gives the three chapter titles, in the order the exports must mark
        // them.
        const QByteArray nav = Xhtml("<nav epub:type=\"toc\"><ol>"
                                     "<li><a href=\"a.xhtml\">Erstes Kapitel</a></li>"
                                     "<li><a href=\"b.xhtml\">Zweites Kapitel</a></li>"
                                     "<li><a href=\"c.xhtml\">Drittes Kapitel</a></li></ol></nav>");
        // The chapters begin with "Am", "Die" and "Zum", the first words later looked for in the
        // subtitles.
        Write(
            dir.filePath(QStringLiteral("buch.epub")),
            Epub({{QStringLiteral("a.xhtml"), Xhtml("<p>Am Anfang war das Wort.</p>")},
                  {QStringLiteral("b.xhtml"), Xhtml("<p>Die Katze schläft im warmen Garten.</p>")},
                  {QStringLiteral("c.xhtml"), Xhtml("<p>Zum Schluss regnet es.</p>")}},
                 nav,
                 "<dc:title>Drei Kapitel</dc:title><dc:creator>Anna Autorin</dc:creator>"
                 "<dc:language>de</dc:language>"));
        env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
        // Written before the window is built; exportsOneFileWithChapterMarks unchecks this box
        // again.
        settings.write("controls", "chkDoSelText", "1");
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        voice = std::make_unique<EspeakSpeechControl>(SpeechEngine::shared());
        voice2 = std::make_unique<EspeakSpeechControl>(SpeechEngine::shared());
        form = std::make_unique<MainWindow>(MainWindowServices{
            settings, texts, prompts, launcher, reporter, *voice, *voice2, soundCheck});
        form->load(dir.filePath(QStringLiteral("buch.epub")));
        // The book is imported in the background; the test waits up to 20 seconds for it to
        // finish.
        QTRY_VERIFY_WITH_TIMEOUT(!form->books().importJob().running(), 20000);
        QCOMPARE(form->document().chapters().size(), 3);
        auto *speed = form->findChild<QSlider *>("Slider1");
        // Top speed keeps the speech and the exports short.
        speed->setValue(speed->maximum());
        doc = form->findChild<QPlainTextEdit *>("Doc");
        // The book's language leads the voice list.
        QVERIFY(form->findChild<QComboBox *>("Combo2")->itemText(0).startsWith(u"German"));
    }

    void speaksFromTheSecondChapter()
    {
        QStringList marks;
        QList<int> starts;
        // A word can be selected more than once in a row, so a mark is recorded only when its
        // start differs from the last one.
        connect(doc, &QPlainTextEdit::selectionChanged, this, [&] {
            const QTextCursor cursor = doc->textCursor();
            if (cursor.hasSelection() &&
                (starts.isEmpty() || starts.last() != cursor.selectionStart())) {
                marks << cursor.selectedText();
                starts << cursor.selectionStart();
            }
        });
        // Fires once goToChapter's modal dialog runs its event loop. It picks the second row and
        // accepts. If no chapter dialog is active, the QVERIFY fails inside the lambda.
        QTimer::singleShot(0, this, [] {
            auto *dialog = qobject_cast<ChapterDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QListWidget *>("lstChapters")->setCurrentRow(1);
            dialog->accept();
        });
        form->goToChapter();
        const QList<Chapter> chapters = form->document().chapters();
        // Accepting the dialog puts the cursor where the second chapter starts.
        QCOMPARE(doc->textCursor().position(), chapters[1].position);

        form->speakFromCursor();
        QVERIFY(reporter.shown.isEmpty());
        // Speaking runs asynchronously; Busy() drops to 0 when the voice is done, within 30
        // seconds.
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

    void exportsOneFileWithChapterMarks()
    {
        // The whole book, straight into the file, with subtitles to find each chapter's speech.
        settings.write("settings", "chkAnsynchronProgressing", "0");
        settings.write("settings", "ExportSubtitles", "srt");
        form->findChild<QCheckBox *>("chkDoSelText")->setChecked(false);
        const QString target = dir.filePath(QStringLiteral("buch.mp3"));
        // The answers are used in order: a message, the save dialog, a message. takeAsked() clears
        // the earlier record, so asked().at(1) is the save dialog.
        prompts.answerMessage(Prompts::Ok);
        prompts.answerSave(target);
        prompts.answerMessage(Prompts::Ok);
        prompts.takeAsked();
        form->exportSpeech();
        // Every queued answer was used, so the export asked exactly these three things.
        QVERIFY2(prompts.pending() == 0, "the export asked otherwise");
        // The dialog offered the book's name beside it.
        QCOMPARE(prompts.asked().at(1).initialPath, dir.filePath(QStringLiteral("buch")));
        QVERIFY(reporter.shown.isEmpty());
        // Cleared right after the export, so the next test exports without subtitles.
        settings.write("settings", "ExportSubtitles", "");

        const TagReaders::Read read = TagReaders::ByTagLib(target, SoundFormat::Mp3);
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("Drei Kapitel"));
        QCOMPARE(read.fields[QStringLiteral("artist")], QStringLiteral("Anna Autorin"));
        QCOMPARE(read.fields[QStringLiteral("album")], QStringLiteral("Drei Kapitel"));
        // The book's "de" is stored as the three-letter code "deu".
        QCOMPARE(read.fields[QStringLiteral("language")], QStringLiteral("deu"));
        QStringList titles;
        for (const ChapterMark &chapter : read.chapters)
            titles << chapter.title;
        QCOMPARE(titles, (QStringList{"Erstes Kapitel", "Zweites Kapitel", "Drittes Kapitel"}));
        // The marks cover the whole file, from 0 to within 100 ms of its measured length.
        QCOMPARE(read.chapters.front().startMs, 0);
        const qint64 lengthMs = qint64(SoundFiles::Seconds(target) * 1000);
        QVERIFY(std::abs(read.chapters.back().endMs - lengthMs) < 100);

        // Each mark where its chapter's speech begins: the chapter's first cue shortly after.
        QString error;
        // The subtitles are written beside the sound file, under the same base name.
        const auto cues = SubtitleChecks::Read(
            QStringLiteral("srt"), SoundFiles::Content(dir.filePath(QStringLiteral("buch.srt"))),
            error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList firstWords{"Am", "Die", "Zum"};
        for (int i = 0; i < 3; ++i) {
            const auto cue = std::find_if(cues.begin(), cues.end(), [&](const auto &c) {
                return c.text.startsWith(firstWords[i]);
            });
            QVERIFY(cue != cues.end());
            const ChapterMark &mark = read.chapters[size_t(i)];
            // The mark must not come after its speech, and may lead it by less than 300 ms. A mark
            // at 12000 ms with its cue at 12150 ms passes, since 150 < 300.
            QVERIFY2(mark.startMs <= cue->startMs && cue->startMs - mark.startMs < 300,
                     qPrintable(QStringLiteral("chapter %1 at %2 ms, its speech at %3 ms")
                                    .arg(i + 1)
                                    .arg(mark.startMs)
                                    .arg(cue->startMs)));
            // The chapters touch, with no gap: each one starts where the one before it ends.
            if (i > 0)
                QCOMPARE(read.chapters[size_t(i - 1)].endMs, mark.startMs);
        }
        settings.write("settings", "chkAnsynchronProgressing", "1");
    }

    void exportsOneFilePerChapter()
    {
        // A target with an umlaut also checks that non-ASCII file names come through.
        const QString target = dir.filePath(QStringLiteral("hören.wav"));
        prompts.answerSave(target);
        form->exportChapters();
        QVERIFY2(prompts.pending() == 0, "the dialog was asked");
        // Sorted by name, so the numbered files come out in chapter order.
        QStringList files =
            QDir(dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
        // Each file takes the target's base name, a three-digit number and the chapter title.
        QCOMPARE(files,
                 (QStringList{"hören-001 Erstes Kapitel.wav", "hören-002 Zweites Kapitel.wav",
                              "hören-003 Drittes Kapitel.wav"}));
        for (const QString &file : files)
            QVERIFY2(SoundFiles::Seconds(dir.filePath(file)) > 0.5, qPrintable(file));
        QVERIFY(reporter.shown.isEmpty());
        // Each file is its chapter of the book, numbered.
        const TagReaders::Read read =
            TagReaders::ByTagLib(dir.filePath(files[1]), SoundFormat::Wav);
        QCOMPARE(read.fields[QStringLiteral("title")], QStringLiteral("Zweites Kapitel"));
        QCOMPARE(read.fields[QStringLiteral("artist")], QStringLiteral("Anna Autorin"));
        QCOMPARE(read.fields[QStringLiteral("album")], QStringLiteral("Drei Kapitel"));
        // The track is given as its number out of the number of chapters.
        QCOMPARE(read.fields[QStringLiteral("track")], QStringLiteral("2/3"));
    }
};

QTEST_MAIN(TestBookSpeaking)
#include "tst_bookspeaking.moc"
