// Document benchmarks: the cost of one keystroke (with its document-change update) in a small
// and in a 10 MB document, and opening and saving a 50 MB file against `cp` of the same file.
// Prints figures and ratios; it passes or fails nothing.
#include "BenchSeams.h"
#include "document/DocumentFile.h"
#include "engine/SpeechControl.h"
#include "i18n/TextLookup.h"
#include "mainwindow/MainWindow.h"
#include "platform/ErrorReporter.h"
#include "platform/SoundCheck.h"
#include "settings/MemorySettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// Swallows every error report, so nothing waits on a dialog during timing.
class NoReport : public ErrorReporter
{
public:
    void showError(const ErrorRecord &) override {}
};

// A voice that does nothing: every query answers 0 or an empty string and every command returns
// false, so the window can be built without a speech engine.
class Silent : public SpeechControl
{
public:
    qint32 VoiceCount() override { return 0; }
    QString VoiceName(qint32) override { return {}; }
    qint32 VoiceGender(qint32) override { return 0; }
    qint32 VoiceLanguage(qint32) override { return 0; }
    QString VoiceLanguageTag(qint32) override { return {}; }
    qint32 CurrentVoice() override { return 0; }
    bool SetCurrentVoice(qint32) override { return false; }
    bool SelectVoice(qint32) override { return false; }
    qint32 Speed() override { return 0; }
    qint32 MinSpeed() override { return 0; }
    qint32 MaxSpeed() override { return 0; }
    bool SetSpeed(qint32) override { return false; }
    qint32 Pitch() override { return 0; }
    qint32 MinPitch() override { return 0; }
    qint32 MaxPitch() override { return 0; }
    bool SetPitch(qint32) override { return false; }
    qint32 Volume() override { return 0; }
    qint32 MinVolume() override { return 0; }
    qint32 MaxVolume() override { return 0; }
    bool SetVolume(qint32) override { return false; }
    bool SetSecondVolume(qint32) override { return false; }
    bool SetPronunciationList(std::shared_ptr<const PronunciationList>) override { return false; }
    bool Speak(const QString &) override { return false; }
    bool Speak(std::shared_ptr<SpeechText>) override { return false; }
    bool ChangeSpeaking(qint32, qint32, qint32) override { return false; }
    bool Pause() override { return false; }
    bool Resume() override { return false; }
    bool Stop() override { return false; }
    bool SetOutputFile(const QString &) override { return false; }
    bool SetFileReserve(qint64) override { return false; }
    QString OutputFile() override { return {}; }
    qint32 Busy() override { return 0; }
};

// German-looking text with CR LF lines, `bytes` long in Windows-1252.
QString sampleText(qsizetype bytes)
{
    const QString line = QStringLiteral(
        "Über den Dächern von Köln läuft die Straßenbahn, und jeder Satz wird vorgelesen.\r\n");
    QString text;
    text.reserve(bytes);
    // Whole lines while they fit, then 'x' to make up the length: for 1024, twelve 82-character
    // lines give 984 and forty 'x' follow. Each character here is one byte in Windows-1252.
    while (text.size() + line.size() <= bytes)
        text += line;
    text += QString(bytes - text.size(), u'x');
    return text;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value. With an even count it takes the upper of the two middle values, so
    // 200 values give the 101st smallest.
    return values[values.size() / 2];
}

template <typename F> double millis(F &&work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    // Wall time in fractional milliseconds.
    return clock.nsecsElapsed() / 1e6;
}

struct KeystrokeCost {
    double update;    // the document-change update alone, µs
    double keystroke; // key press into the box, update and repaint, µs
};

KeystrokeCost measureKeystrokes(MainWindow &window, qsizetype bytes)
{
    // The window must hold a QPlainTextEdit named "Doc".
    auto *doc = window.findChild<QPlainTextEdit *>(QStringLiteral("Doc"));
    window.document().setText(sampleText(bytes));
    QTextCursor end(doc->document());
    end.movePosition(QTextCursor::End);
    // With the caret at the end, each typed 'a' is appended, so both sizes are typed into at the
    // same place relative to the text.
    doc->setTextCursor(end);
    // Lets the new text settle before any timing starts.
    QApplication::processEvents();

    std::vector<double> updates;
    std::vector<double> keys;
    for (int i = 0; i < 200; ++i) {
        // The update is called directly to time it without the key handling around it; each round
        // adds one 'a', so the text grows by 200 characters in all.
        updates.push_back(1000 * millis([&] { window.onDocumentChanged(); }));
        keys.push_back(1000 * millis([&] {
                           QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                           QStringLiteral("a"));
                           QApplication::sendEvent(doc, &press);
                           QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                                             QStringLiteral("a"));
                           QApplication::sendEvent(doc, &release);
                           // Included so the cost counts the work the key press queues, such as
                           // the repaint.
                           QApplication::processEvents();
                       }));
    }
    return {median(updates), median(keys)};
}

double copyWithCp(const QString &from, const QString &to)
{
    // Blocks until cp ends, so the figure includes starting the process.
    return millis([&] { QProcess::execute(QStringLiteral("cp"), {from, to}); });
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the benchmark run without a display unless the caller has picked
    // a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MemorySettings settings; // the user's settings stay alone
    // The program folder is one level above the binary's folder.
    TextLookup texts(ProgramFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
    texts.SetCurrentLanguage(QStringLiteral("deutsch"));

    NoPrompts prompts;
    NoLauncher launcher;
    NoReport report;
    Silent voice;
    Silent voice2;
    KnownSoundCheck soundCheck(true);
    // Every service the window is given asks, starts, reports and speaks nothing.
    MainWindow window(
        MainWindowServices{settings, texts, prompts, launcher, report, voice, voice2, soundCheck});
    window.applyLanguage();
    window.show();

    std::printf("Keystroke in the document (median of 200)\n");
    const KeystrokeCost small = measureKeystrokes(window, 1024);
    // The same window is used again: the second call replaces the 1 KB text with 10 MB.
    const KeystrokeCost large = measureKeystrokes(window, 10 * 1024 * 1024);
    std::printf(
        "  document-change update:  1 KB %8.1f us   10 MB %8.1f us   ratio %.2f (goal < 2)\n",
        small.update, large.update, large.update / small.update);
    std::printf("  whole keystroke:         1 KB %8.1f us   10 MB %8.1f us   ratio %.2f\n",
                small.keystroke, large.keystroke, large.keystroke / small.keystroke);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("gross.txt"));
    const QString copy = dir.filePath(QStringLiteral("kopie.txt"));
    const QString saved = dir.filePath(QStringLiteral("gespeichert.txt"));
    // 52,428,800 characters, each one byte in Windows-1252, so the file is 50 MB.
    const QString text = sampleText(50 * 1024 * 1024);
    DocumentFile::write(source, text, DocumentFile::Encoding::Windows1252);
    // This first copy brings the source into the page cache, so every timed round reads from
    // memory.
    copyWithCp(source, copy); // warm the page cache

    std::vector<double> cp, open, save;
    for (int i = 0; i < 5; ++i) {
        cp.push_back(copyWithCp(source, copy));
        open.push_back(millis([&] { DocumentFile::read(source); }));
        save.push_back(
            millis([&] { DocumentFile::write(saved, text, DocumentFile::Encoding::Windows1252); }));
    }
    // Peers for the floors: fresh memory for the text (first touches are dear on some
    // machines) and a copy that also waits for the disk, as an atomic save does.
    std::vector<double> memory, cpSync;
    for (int i = 0; i < 5; ++i) {
        memory.push_back(millis([&] {
            // Qt::Uninitialized allocates without filling, so the fill is the first touch of every
            // page.
            QString fresh(text.size(), Qt::Uninitialized);
            std::fill(fresh.begin(), fresh.end(), u'x');
        }));
        cpSync.push_back(millis([&] {
            QProcess::execute(QStringLiteral("cp"), {source, copy});
            // sync on the copy waits until that file reaches the disk.
            QProcess::execute(QStringLiteral("sync"), {copy});
        }));
    }
    // cp's median is the denominator of every ratio below for the Windows-1252 file and for the
    // window.
    const double cpMs = median(cp);
    std::printf("\n50 MB Windows-1252 file (median of 5)\n");
    std::printf("  cp:                    %8.1f ms\n", cpMs);
    std::printf("  cp, then sync:         %8.1f ms\n", median(cpSync));
    std::printf("  fill a fresh text of the same length: %.1f ms\n", median(memory));
    std::printf("  open (read, decode):   %8.1f ms   ratio to cp %.2f (goal < 3)\n", median(open),
                median(open) / cpMs);
    // The save is atomic and waits for the disk before it replaces the file; cp does not.
    std::printf("  save (encode, write):  %8.1f ms   ratio to cp %.2f (goal < 3), "
                "to cp then sync %.2f\n",
                median(save), median(save) / cpMs, median(save) / median(cpSync));

    // The same text as UTF-8, this platform's text file: validated and decoded on the way in.
    const QString utf8Source = dir.filePath(QStringLiteral("gross-utf8.txt"));
    // The five non-ASCII letters of each line take two bytes in UTF-8, so each 82-character line
    // becomes 87 bytes and this file is larger than the Windows-1252 one.
    DocumentFile::write(utf8Source, text, DocumentFile::Encoding::Utf8);
    std::vector<double> utf8Cp, utf8Open, utf8Save;
    for (int i = 0; i < 5; ++i) {
        utf8Cp.push_back(copyWithCp(utf8Source, copy));
        utf8Open.push_back(millis([&] { DocumentFile::read(utf8Source); }));
        utf8Save.push_back(
            millis([&] { DocumentFile::write(saved, text, DocumentFile::Encoding::Utf8); }));
    }
    std::printf("\nThe same text as UTF-8 (median of 5)\n");
    std::printf("  cp:                    %8.1f ms\n", median(utf8Cp));
    std::printf("  open (read, decode):   %8.1f ms   ratio to cp %.2f (goal < 3)\n",
                median(utf8Open), median(utf8Open) / median(utf8Cp));
    std::printf("  save (encode, write):  %8.1f ms   ratio to cp %.2f (goal < 3)\n",
                median(utf8Save), median(utf8Save) / median(utf8Cp));

    // Through the window: the text box takes the text, and Save takes it back out.
    const double intoWindow =
        millis([&] { window.document().setText(DocumentFile::read(source).text); });
    QString taken;
    // Timed apart from the save, so taking the text out of the text box shows on its own.
    const double takeText = millis([&] { taken = window.document().text(); });
    const double outOfWindow = millis([&] {
        // Saves in whatever encoding the document holds after the open above.
        DocumentFile::write(saved, window.document().fileText(), window.document().encoding());
    });
    // Printed under the UTF-8 heading, though these timings use the Windows-1252 source.
    std::printf("  take the text out of the window: %.1f ms\n", takeText);
    std::printf("  open into the window:  %8.1f ms   ratio to cp %.2f\n", intoWindow,
                intoWindow / cpMs);
    std::printf("  save from the window:  %8.1f ms   ratio to cp %.2f\n", outOfWindow,
                outOfWindow / cpMs);
    return 0;
}
