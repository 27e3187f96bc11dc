// The Export command in the main window: its dialog, both modes with their status texts and
// message boxes, the format the user chose, the remembered name, the progress window and
// Cancel, a second export and closing the window while one runs.
#include "dialogs/ExportProgressDialog.h"
#include "engine/SpeechText.h"
#include "export/SoundFileTransfer.h"
#include "export/SoundFileWriter.h"
#include "MainWindowHarness.h"
#include "SoundFiles.h"
#include "speaking/TempWaveFiles.h"
#include "subtitles/SpeechTimeline.h"
#include "TagReaders.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace
{
using Harness = MainWindowHarnessOf<MainWindow>;

} // namespace

using namespace SoundFiles;

// Registered so SoundFormat can serve as a QTest data column in
// chosenEntryOrExtensionSelectsTheFormat.
Q_DECLARE_METATYPE(SoundFormat)

class TestMainWindowExport : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Cleared in init, so export settings such as the async mode or the subtitle kind are set per
    // test.
    MemorySettings settings;
    // Emptied and recreated in init, so FilesIn sees only what the current test wrote.
    QTemporaryDir m_dir;

    QString target(const QString &name) const { return m_dir.filePath(name); }
    // The temporary file of the last Speak, as the second control would have rendered it.
    static void spoken(Harness &h, double seconds = 1.0)
    {
        // After Speak, a tone of the given length is written at the session's temporary wave path,
        // where the second control would leave its speech, so an export has sound to convert.
        h.window->speak();
        WriteTone(h.window->session().TempWavePath(), seconds);
    }
    // The first control renders a synchronous export: once it has an output file, speech
    // appears in it and busy ends.
    static void renderLikeTheEngine(Harness &h, QObject *context)
    {
        // Busy is set to 1 first so the export waits. Every 10 ms the timer checks the control's
        // OutputFile; once a path is set and the file is still empty, it writes a 1 s tone, ends
        // busy and stops. The size test keeps it from writing twice. The timer belongs to the
        // context and captures the harness by reference.
        h.voice.setBusy(1);
        auto *timer = new QTimer(context);
        QObject::connect(timer, &QTimer::timeout, context, [&h, timer] {
            const QString path = h.voice.OutputFile();
            if (path.isEmpty() || QFileInfo(path).size() > 0)
                return;
            WriteTone(path, 1.0);
            h.voice.setBusy(0);
            timer->stop();
        });
        timer->start(10);
    }
    // The status bar's current message, where export results and the subtitle notes appear.
    QString status(Harness &h) { return h.child<QStatusBar>("StatusBar1")->currentMessage(); }

    // A subtitle file in the work folder: cues at 0, 3.8 (far too long for its room, its timing
    // on line 6), 5 and 10 s, and a timing that cannot be read on line 11.
    QString subtitleFile()
    {
        const QString path = target(QStringLiteral("film.srt"));
        // The second cue's text spans two lines in italics; once opened, it appears as one line
        // with no tags.
        WriteContent(path, "1\r\n00:00:00,000 --> 00:00:01,000\r\nGuten Morgen.\r\n\r\n"
                           "2\r\n00:00:03,800 --> 00:00:04,000\r\n<i>Ein langer Satz, viel zu "
                           "lang\r\nfür die Zeit.</i>\r\n\r\n"
                           "3\r\n00:00:0x,000 --> 00:00:05,000\r\nKaputt.\r\n\r\n"
                           "4\r\n00:00:05,000 --> 00:00:06,000\r\nDanke.\r\n\r\n"
                           "5\r\n00:00:10,000 --> 00:00:11,500\r\nEnde.\r\n");
        return path;
    }

private Q_SLOTS:
    // The removed and recreated folder gives each test an empty directory. An empty language.dat
    // is written under resources before each test.
    void init()
    {
        settings.deleteAll();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        env.writeFile(QStringLiteral("resources/language.dat"), QByteArray());
    }

    void everyWayToExportAsksForAFile_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("Ctrl+E") << "keys";
        QTest::newRow("toolbar button 10") << "toolbar";
    }
    // Each way must open exactly one save dialog with entry 0 chosen and five localized formats in
    // the order WAV, MP3, Ogg, Opus, FLAC. The entry numbers in the later tests count in this
    // order.
    void everyWayToExportAsksForAFile()
    {
        QFETCH(QString, way);
        Harness h(env, settings);
        auto &window = h.load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An empty save answer cancels the dialog.
        h.prompts.answerSave(QString());
        if (way == u"menu")
            h.action("mnuExport")->trigger();
        else if (way == u"keys")
            QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_E));
        else
            window.onToolbarButtonClicked(10);
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, ScriptedPrompts::Kind::Save);
        QCOMPARE(asked[0].entry, 0);
        QCOMPARE(asked[0].filter, h.text("Wavefiles") + QStringLiteral(" (*.wav)|*.wav|") +
                                      h.text("Mp3files") + QStringLiteral(" (*.mp3)|*.mp3|") +
                                      h.text("Oggfiles") + QStringLiteral(" (*.ogg)|*.ogg|") +
                                      h.text("Opusfiles") + QStringLiteral(" (*.opus)|*.opus|") +
                                      h.text("Flacfiles") + QStringLiteral(" (*.flac)|*.flac"));
        // A cancelled dialog changes nothing.
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
        QCOMPARE(window.document().fileName(), QString());
    }

    // Open takes a subtitle file's cues as the document, never its file; what could not be
    // read is listed by line.
    void subtitleFileOpensAsItsCues()
    {
        // The one Ok answer is for the warning that lists the lines that could not be read.
        Harness h(env, settings);
        h.load();
        const QString path = subtitleFile();
        const QByteArray bytes = Content(path);
        h.prompts.answerOpen(path);
        h.prompts.answerMessage(Prompts::Ok);
        h.window->openDocument();
        // The cues are joined by blank lines. The third cue, whose timing cannot be read, is left
        // out.
        QCOMPARE(h.window->document().text(),
                 QStringLiteral("Guten Morgen.\r\n\r\nEin langer Satz, viel zu lang für die "
                                "Zeit.\r\n\r\nDanke.\r\n\r\nEnde."));
        QVERIFY(!h.window->document().isModified());
        // No file name and no modification, so a later Save has to ask for a file.
        QCOMPARE(h.window->document().fileName(), QString());
        // Speak places each cue at its time; what ran over is listed, in the current language.
        h.window->speak();
        QVERIFY(!status(h).contains(h.text(QStringLiteral("Subtitles_spokenAsText"))));
        // Each timing entry gives a cue's offset into the joined text and its start in
        // milliseconds. The check reads each cue's first word at its offset.
        auto timing = h.voice.texts().back()->timing();
        QVERIFY(timing);
        const QString handed = h.voice.texts().back()->joined();
        const std::vector<std::pair<QString, qint64>> timed = {{QStringLiteral("Guten"), 0},
                                                               {QStringLiteral("Ein"), 3800},
                                                               {QStringLiteral("Danke"), 5000},
                                                               {QStringLiteral("Ende"), 10000}};
        QCOMPARE(timing->size(), timed.size());
        for (size_t i = 0; i < timed.size(); ++i) {
            QCOMPARE(handed.mid((*timing)[i].offset, timed[i].first.size()), timed[i].first);
            QCOMPARE((*timing)[i].startMs, timed[i].second);
        }
        // Reporting that the second cue ran over by 810 ms shows the line of its timing and its
        // start time, with 810 / 1000 written as 0.81 s.
        Q_EMIT h.voice.CueRanOver(1, 1, 810);
        QCOMPARE(status(h), h.text(QStringLiteral("Subtitles_spokenRanOver")) +
                                QStringLiteral(" Zeile 6 (00:00:03,800) um 0.81 s"));
        // applyLanguage writes the same ran-over note again in English.
        h.texts.SetCurrentLanguage(QStringLiteral("english"));
        h.window->applyLanguage();
        QCOMPARE(status(h), QStringLiteral("Spoken; cues that ran over: line 6 (00:00:03,800) by "
                                           "0.81 s"));
        h.texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        h.window->applyLanguage();
        // Speak from the cursor starts with the cue the caret is in, heard at once.
        QTextCursor caret(h.window->document().textDocument());
        // Before "Danke" there are four CR LF pairs, each one character in the editor. Subtracting
        // 4 from the string index therefore gives the editor position of that same letter, inside
        // the cue "Danke.".
        caret.setPosition(int(h.window->document().text().indexOf(QStringLiteral("anke"))) - 4);
        h.window->findChild<QPlainTextEdit *>(QStringLiteral("Doc"))->setTextCursor(caret);
        h.window->speakFromCursor();
        QVERIFY(!status(h).contains(h.text(QStringLiteral("Subtitles_spokenRanOver"))));
        timing = h.voice.texts().back()->timing();
        QVERIFY(timing);
        // Two cues remain. "Danke." now starts at offset 0 and 0 ms, and "Ende." moves from 10000
        // to 5000 ms, so the times are shifted by the caret cue's start.
        QCOMPARE(timing->size(), size_t(2));
        QCOMPARE(h.voice.texts().back()->joined().left(6), QStringLiteral("Danke."));
        QCOMPARE((*timing)[0].offset, 0);
        QCOMPARE((*timing)[0].startMs, 0);
        QCOMPARE((*timing)[1].startMs, 5000);
        // The open dialog and the warning; the speaks themselves added no prompt.
        const auto asked = h.prompts.takeAsked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].icon, Prompts::Warning);
        QVERIFY2(asked[1].text.contains(QStringLiteral("Zeile 11: ") +
                                        h.text(QStringLiteral("Subtitles_BadTiming"))),
                 qPrintable(asked[1].text));
        // Save asks for a text file of its own.
        h.prompts.answerSave(QString());
        // A cancelled save dialog returns false, and the subtitle file keeps its bytes.
        QVERIFY(!h.window->saveDocument());
        QCOMPARE(h.prompts.takeAsked().front().kind, ScriptedPrompts::Kind::Save);
        QCOMPARE(Content(path), bytes);
    }

    // Its export speaks each cue at its time, whatever the mode, and names the cues that ran
    // over; once the paragraphs no longer match the cues, it is spoken as a text.
    void subtitleDocumentExportsAtItsCues()
    {
        settings.setValue(SettingKeys::ExportSubtitles, QStringLiteral("srt"));
        Harness h(env, settings);
        h.load();
        const QByteArray original = Content(subtitleFile());
        // subtitleFile() writes the same content again, so the bytes kept above are still what the
        // file holds.
        h.prompts.answerOpen(subtitleFile());
        h.prompts.answerMessage(Prompts::Ok);
        h.window->openDocument();
        // The open prompts are discarded so the export's prompts start afresh.
        h.prompts.takeAsked();
        h.prompts.answerSave(target(QStringLiteral("film.wav")));
        h.window->exportSpeech();
        QVERIFY2(status(h).startsWith(h.text(QStringLiteral("Subtitles_ranOver")) +
                                      QStringLiteral(" Zeile 6 (00:00:03,800) um ")),
                 qPrintable(status(h)));
        int rate = 0;
        const auto samples = Samples(target(QStringLiteral("film.wav")), &rate);
        // The last cue ends at 11.5 s, so the sound must last at least rate * 23 / 2 samples.
        QVERIFY(qint64(samples.size()) >= qint64(rate) * 23 / 2);
        QVERIFY(samples[size_t(rate) * 3800 / 1000 + 10] != 0);
        // Ten samples before the fourth readable cue's 10 s start there is silence, and ten
        // samples after it there is sound, so that cue starts on time.
        QVERIFY(samples[size_t(rate) * 10 - 10] == 0 && samples[size_t(rate) * 10 + 10] != 0);
        // Named by the subtitle file, which the subtitles as spoken never replace.
        QCOMPARE(TagReaders::ByTagLib(target(QStringLiteral("film.wav")), SoundFormat::Wav)
                     .fields.value(QStringLiteral("title")),
                 QStringLiteral("film"));
        // The source subtitle file is untouched; the spoken timings go into film.spoken.srt.
        QCOMPARE(Content(target(QStringLiteral("film.srt"))), original);
        QVERIFY(Content(target(QStringLiteral("film.spoken.srt"))).contains("00:00:10,000 --> "));

        // With the subtitle setting cleared and a fifth paragraph added against four cues, the
        // export falls back to plain text: it reports Subtitles_mismatch and holds the 1 s tone.
        settings.setValue(SettingKeys::ExportSubtitles, QString());
        QTextCursor end(h.window->document().textDocument());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\n\nEin neuer Absatz."));
        h.window->speak();
        WriteTone(h.window->session().TempWavePath(), 1.0);
        h.prompts.answerSave(target(QStringLiteral("text.wav")));
        h.window->exportSpeech();
        QCOMPARE(status(h), h.text(QStringLiteral("Subtitles_mismatch")));
        QVERIFY(std::abs(Seconds(target(QStringLiteral("text.wav"))) - 1.0) < 0.01);
    }

    // The subtitles chosen in the program settings go beside every export, from the words of
    // the rendering exported; the file is named by the document.
    void chosenSubtitlesGoBesideTheExport()
    {
        settings.setValue(SettingKeys::ExportSubtitles, QStringLiteral("lrc"));
        const QString document = target(QStringLiteral("Brief an Anna.txt"));
        WriteContent(document, "Hallo Anna. Bis bald.");
        Harness h(env, settings);
        h.load(document);
        spoken(h);
        // The second control's rendering: two words a sentence, sound where they are spoken.
        auto timeline = std::make_shared<SpeechTimeline>();
        // The words are placed by sample and offset at 22050 Hz: "Anna" at 11025 (0.5 s), "Bis" at
        // 33075 (1.5 s) and "bald" at 44100 (2.0 s).
        timeline->addWord(0, 0);
        timeline->addWord(11025, 6);
        timeline->addWord(33075, 12);
        timeline->addWord(44100, 16);
        // Sound runs up to sample 20000 (0.907 s, so the first sentence ends at [00:00.90]) and
        // again from 33075 to 55000 (2.494 s, so it ends at [00:02.49]). Each end is where the
        // sound stops, not where the next word begins.
        std::vector<int16_t> sound(size_t(22050 * 3), 0);
        for (size_t i = 0; i < sound.size(); ++i)
            if ((i < 20000) || (i >= 33075 && i < 55000))
                sound[i] = 5000;
        timeline->addSamples(sound.data(), qint64(sound.size()));
        h.voice2.setFileSpeech({h.window->session().TempWavePath(),
                                SpeechText::whole(QStringLiteral("Hallo Anna. Bis bald.")),
                                timeline, 22050, QStringLiteral("Anna"), QStringLiteral("de")});
        // Entry 1 is MP3, which matches the extension here.
        h.prompts.answerSave(target(QStringLiteral("brief.mp3")), 1);
        h.window->exportSpeech();
        QCOMPARE(status(h), h.text("export_suceeded"));
        // The title is the document's file name without its extension, and the language "de" is
        // tagged as "deu".
        QCOMPARE(QString::fromUtf8(Content(target(QStringLiteral("brief.lrc")))),
                 QStringLiteral("[ti:Brief an Anna]\n[re:Parlora 1.3.2]\n[00:00.00]Hallo Anna.\n"
                                "[00:00.90]\n[00:01.50]Bis bald.\n[00:02.49]\n"));
        const auto tags =
            TagReaders::ByTagLib(target(QStringLiteral("brief.mp3")), SoundFormat::Mp3);
        QCOMPARE(tags.fields.value(QStringLiteral("title")), QStringLiteral("Brief an Anna"));
        QCOMPARE(tags.fields.value(QStringLiteral("language")), QStringLiteral("deu"));
    }

    // By default the export reports only in the status bar: the save dialog is the one prompt.
    void asynchronousExportReportsInTheStatusBar()
    {
        Harness h(env, settings);
        h.load(QStringLiteral("*SPEAK*Zwei Sätze. Hier."));
        spoken(h);
        h.prompts.answerSave(target(QStringLiteral("speech.wav")));
        h.window->exportSpeech();
        QCOMPARE(h.prompts.pending(), 0);
        QCOMPARE(h.prompts.asked().size(), 1); // no message box
        QCOMPARE(status(h), h.text("export_suceeded"));
        QCOMPARE(SoundFileFormat(target(QStringLiteral("speech.wav"))),
                 std::optional<SoundFormat>(SoundFormat::Wav));
        // The export does not become the document's file.
        QCOMPARE(h.window->document().fileName(), QString());
    }

    // Before any Speak there is no temporary sound to export, so a warning naming the target is
    // shown and no file appears.
    void exportBeforeAnySpeakFails()
    {
        Harness h(env, settings);
        h.load();
        h.prompts.answerSave(target(QStringLiteral("speech.mp3")));
        h.prompts.answerMessage(Prompts::Ok);
        h.window->exportSpeech();
        const auto asked = h.prompts.asked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].icon, Prompts::Warning);
        QCOMPARE(asked[1].title, QStringLiteral("Parlora"));
        QVERIFY(asked[1].text.startsWith(h.text("export_failure_msg")));
        QVERIFY(asked[1].text.contains(target(QStringLiteral("speech.mp3"))));
        QCOMPARE(status(h), h.text("export_failed"));
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }

    // AsyncExport "0" makes the export speak into the file. The prompts come in this order: the
    // ExportInfo box, the save dialog, then ExportFinished. The status stays as it was, and
    // OutputFile is empty again afterwards.
    void synchronousExportSpeaksIntoTheFile()
    {
        settings.setValue(SettingKeys::AsyncExport, QStringLiteral("0"));
        Harness h(env, settings);
        h.load(QStringLiteral("*SPEAK*Zwei Sätze. Hier."));
        const QString before = status(h);
        renderLikeTheEngine(h, this);
        h.prompts.answerMessage(Prompts::Ok);
        h.prompts.answerSave(target(QStringLiteral("speech.ogg")));
        h.prompts.answerMessage(Prompts::Ok);
        h.window->exportSpeech();
        const auto asked = h.prompts.asked();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[0].text, h.text("ExportInfo"));
        QCOMPARE(asked[0].icon, Prompts::Information);
        QCOMPARE(asked[2].text, h.text("ExportFinished"));
        QCOMPARE(asked[2].icon, Prompts::Information);
        QCOMPARE(status(h), before);
        QCOMPARE(h.voice.spokenTexts(), QStringList{QStringLiteral("Zwei Sätze. Hier.")});
        QCOMPARE(SoundFileFormat(target(QStringLiteral("speech.ogg"))),
                 std::optional<SoundFormat>(SoundFormat::OggVorbis));
        QCOMPARE(h.voice.OutputFile(), QString());
    }

    // A failed rendering is no finished export.
    void synchronousFailureIsReported()
    {
        settings.setValue(SettingKeys::AsyncExport, QStringLiteral("2")); // not "1": synchronous
        Harness h(env, settings);
        h.load(QStringLiteral("*SPEAK*Text"));
        // A Busy call on the first control fails, so the rendering is reported as a failure and
        // leaves no file.
        h.voice.failOn(QStringLiteral("Busy"));
        h.prompts.answerMessage(Prompts::Ok);
        h.prompts.answerSave(target(QStringLiteral("speech.wav")));
        h.prompts.answerMessage(Prompts::Ok);
        h.window->exportSpeech();
        const auto asked = h.prompts.asked();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2].icon, Prompts::Warning);
        QVERIFY(asked[2].text.startsWith(h.text("export_failure_msg")));
        QCOMPARE(status(h), h.text("export_failed"));
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }

    // The extension wins over the chosen entry and is matched whatever its letter case. A name
    // without an extension, or with one no format uses, takes the entry's format and keeps its
    // name as given.
    void chosenEntryOrExtensionSelectsTheFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        QTest::addColumn<SoundFormat>("format");
        QTest::newRow("entry, no extension") << "speech" << 1 << SoundFormat::Mp3;
        QTest::newRow("extension over entry") << "speech.flac" << 1 << SoundFormat::Flac;
        QTest::newRow("letter case") << "speech.OGG" << 3 << SoundFormat::OggVorbis;
        QTest::newRow("unknown extension, first entry") << "speech.txt" << 0 << SoundFormat::Wav;
        QTest::newRow("opus") << "speech.opus" << 0 << SoundFormat::Opus;
    }
    void chosenEntryOrExtensionSelectsTheFormat()
    {
        QFETCH(QString, name);
        QFETCH(int, entry);
        QFETCH(SoundFormat, format);
        Harness h(env, settings);
        h.load(QStringLiteral("*SPEAK*Text"));
        spoken(h);
        h.prompts.answerSave(target(name), entry);
        h.window->exportSpeech();
        QCOMPARE(SoundFileFormat(target(name)), std::optional<SoundFormat>(format));
        // Only the chosen name exists: no extension is added and nothing else is left in the
        // folder.
        QCOMPARE(FilesIn(m_dir.path()), QStringList{name});
    }

    // A second export dialog starts at the last exported file. New resets that to the document's
    // empty name, and a saved document brings its own path.
    void dialogRemembersTheLastName()
    {
        Harness h(env, settings);
        h.load();
        spoken(h);
        h.prompts.answerSave(target(QStringLiteral("first.wav")));
        h.window->exportSpeech();
        h.prompts.answerSave(QString());
        h.window->exportSpeech();
        QCOMPARE(h.prompts.asked().last().initialPath, target(QStringLiteral("first.wav")));
        // New brings the document's empty name, a saved document its own.
        h.window->newDocument();
        h.prompts.answerSave(QString());
        h.window->exportSpeech();
        QCOMPARE(h.prompts.asked().last().initialPath, QString());
        h.prompts.answerSave(target(QStringLiteral("second.wav")));
        h.window->exportSpeech();
        QVERIFY(h.window->document().save(target(QStringLiteral("doc.txt"))));
        h.prompts.answerSave(QString());
        h.window->exportSpeech();
        QCOMPARE(h.prompts.asked().last().initialPath, target(QStringLiteral("doc.txt")));
    }

    // A long wait shows the progress; its Cancel ends the export without a file, and meanwhile
    // the window takes commands, a second export among them.
    void progressWindowCancels()
    {
        // With voice2 busy, the temporary rendering is still running, so the export waits while
        // running the event loop; both timers fire during exportSpeech. At 200 ms no progress
        // window is visible yet, and at 900 ms it is.
        Harness h(env, settings);
        auto &window = h.load(QStringLiteral("*SPEAK*Text"));
        spoken(h);
        h.voice2.setBusy(1);
        const QString path = target(QStringLiteral("speech.wav"));
        WriteContent(path, "old");
        h.prompts.answerSave(path);
        bool shownEarly = true;
        bool shownLater = false;
        int asked = -1;
        QTimer::singleShot(200, this, [&] {
            auto *progress = window.findChild<ExportProgressDialog *>();
            shownEarly = progress && progress->isVisible();
        });
        QTimer::singleShot(900, this, [&] {
            auto *progress = window.findChild<ExportProgressDialog *>();
            shownLater = progress && progress->isVisible();
            // A second export while one waits opens no dialog, so the prompt count stays 1.
            h.window->exportSpeech(); // a second export asks nothing
            asked = int(h.prompts.asked().size());
            // The editor stays usable during the wait; the caret is at 0, so the text becomes
            // "more Text".
            h.child<QPlainTextEdit>("Doc")->insertPlainText(QStringLiteral("more "));
            if (progress)
                progress->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        h.window->exportSpeech();
        QVERIFY(!shownEarly);
        QVERIFY(shownLater);
        QCOMPARE(asked, 1);
        QCOMPARE(h.window->document().text(), QStringLiteral("more Text"));
        QCOMPARE(h.prompts.asked().size(), 1); // no message after Cancel
        // After Cancel, the old file keeps its content and no other file is made.
        QCOMPARE(Content(path), QByteArray("old"));
        QCOMPARE(FilesIn(m_dir.path()), QStringList{QStringLiteral("speech.wav")});
    }

    // While a synchronous export speaks into its file, Speak would speak into it too: it is
    // refused with a message, and so are Speak from the cursor and the sentence skips. Once
    // the export has ended, Speak speaks again.
    void speakDuringASynchronousExportIsRefused()
    {
        settings.setValue(SettingKeys::AsyncExport, QStringLiteral("0"));
        Harness h(env, settings);
        auto &window = h.load();
        window.document().setText(QStringLiteral("Eins eins. Zwei zwei."));
        h.voice.setBusy(1);
        h.prompts.answerMessage(Prompts::Ok);
        h.prompts.answerSave(target(QStringLiteral("speech.wav")));
        const QStringList commands = {
            QStringLiteral("mnuSpeak"), QStringLiteral("mnuSpeakFromCursor"),
            QStringLiteral("mnuNextSentence"), QStringLiteral("mnuPreviousSentence")};
        // One Ok per refused command plus one for ExportFinished. With the ExportInfo answer
        // queued earlier, that makes commands.size() + 3 recorded prompts.
        for (qsizetype i = 0; i < commands.size() + 1; ++i)
            h.prompts.answerMessage(Prompts::Ok);
        qsizetype speaksDuring = -1;
        QTimer::singleShot(300, &window, [&] {
            for (const QString &name : commands)
                h.action(name.toLatin1().constData())->trigger();
            // Only the export's own Speak reached the control, and none of the refused commands
            // called Stop.
            speaksDuring = h.voice.callsNamed(QStringLiteral("Speak")).size();
            // A tone in the output file and the end of busy let the export finish.
            WriteTone(h.voice.OutputFile(), 1.0);
            h.voice.setBusy(0);
        });
        h.window->exportSpeech();
        QCOMPARE(speaksDuring, 1); // the export's own
        QCOMPARE(h.voice.callsNamed(QStringLiteral("Stop")).size(), 0);
        const auto asked = h.prompts.asked();
        QCOMPARE(asked.size(), commands.size() + 3);
        for (qsizetype i = 2; i < 2 + commands.size(); ++i) {
            QCOMPARE(asked[i].text, h.text("ExportSpeakRefused"));
            QCOMPARE(asked[i].icon, Prompts::Information);
        }
        QCOMPARE(asked.last().text, h.text("ExportFinished"));
        QVERIFY(std::abs(Seconds(target(QStringLiteral("speech.wav"))) - 1.0) < 0.1);
        // After the export, Speak reaches the control again without any prompt.
        h.action("mnuSpeak")->trigger();
        QCOMPARE(h.voice.callsNamed(QStringLiteral("Speak")).size(), 2);
        QCOMPARE(h.prompts.asked().size(), asked.size());
    }

    // Closing the window during a synchronous export stops the control once, shows no further
    // message and leaves no file.
    void closingTheWindowEndsTheExport()
    {
        settings.setValue(SettingKeys::AsyncExport, QStringLiteral("0"));
        Harness h(env, settings);
        auto &window = h.load();
        window.show();
        h.voice.setBusy(1);
        h.prompts.answerMessage(Prompts::Ok);
        h.prompts.answerSave(target(QStringLiteral("speech.mp3")));
        QTimer::singleShot(300, &window, [&window] { window.close(); });
        h.window->exportSpeech();
        QVERIFY(!window.isVisible());
        QCOMPARE(h.prompts.asked().size(), 2); // no message after the window closed
        QCOMPARE(h.voice.callsNamed(QStringLiteral("Stop")).size(), 1);
        QVERIFY(FilesIn(m_dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestMainWindowExport)
#include "tst_mainwindowexport.moc"
