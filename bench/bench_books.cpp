// The readers of documents beside the tools that do the same job, in one run, on one book of
// about 1 MB of text in 40 chapters (--kb N for another size):
//  1. EPUB, DOCX and ODT (made by pandoc from Markdown) beside `pandoc -t plain`;
//  2. PDF (made by Qt's PDF writer) beside `pdftotext`;
//  3. how far the peak memory of each read rises above what the process held before it,
//     against the size of the book's text;
//  4. the window's text box showing the book (the text put in, laid out and painted).
// Each read is this program run again (`--read FILE`), start-up included, as the peers are.
// Options: --runs N (best of N, default 3). Prints figures and ratios; it passes or fails
// nothing.
#include "BenchRun.h"
#include "books/BookImport.h"
#include "books/ImportProgress.h"
#include "document/Document.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace
{

// A line of /proc/self/status in KB ("VmRSS", "VmHWM").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Reads a document; prints how far the peak memory rose above what the process held
// before, in KB.
int readOnly(const QString &path)
{
    const long before = statusKb("VmRSS");
    ImportProgress progress;
    const ImportResult result = ImportBook(path, progress);
    if (result.error.failed()) {
        std::fprintf(stderr, "%s\n", qPrintable(EnglishMessage(path, result.error)));
        return 1;
    }
    std::printf("%ld\n", statusKb("VmHWM") - before);
    return 0;
}

long growthKb(const QString &self, const QString &file)
{
    QProcess process;
    process.start(self, {QStringLiteral("--read"), file});
    process.waitForFinished(-1);
    return process.readAllStandardOutput().trimmed().toLong();
}

QString bookMarkdown(qsizetype bytes)
{
    const QString prose = ProseText(bytes);
    QString markdown = QStringLiteral("---\ntitle: A Long Book\nauthor: Bench\nlang: en\n---\n\n");
    const qsizetype chapter = prose.size() / 40;
    for (int i = 0; i < 40; ++i) {
        markdown += QStringLiteral("# Chapter %1\n\n").arg(i + 1);
        const QString part = prose.mid(i * chapter, chapter);
        // Paragraphs of about 600 characters, cut after a sentence.
        qsizetype from = 0;
        while (from < part.size()) {
            qsizetype end = part.indexOf(QStringLiteral(". "), from + 600);
            end = end < 0 ? part.size() : end + 2;
            markdown += part.mid(from, end - from).trimmed() + QStringLiteral("\n\n");
            from = end;
        }
    }
    return markdown;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Best of `runs`; the peak memory of the last. Negative seconds when one failed.
Measured best(int runs, const QStringList &arguments)
{
    Measured fastest;
    for (int i = 0; i < runs; ++i) {
        const Measured m = RunProgram(arguments);
        if (m.status != 0) {
            std::fprintf(stderr, "failed (%d): %s\n", m.status, qPrintable(arguments.join(u' ')));
            return Measured{};
        }
        if (fastest.seconds < 0 || m.seconds < fastest.seconds)
            fastest.seconds = m.seconds;
        if (fastest.cpuSeconds < 0 || m.cpuSeconds < fastest.cpuSeconds)
            fastest.cpuSeconds = m.cpuSeconds;
        fastest.peakKb = m.peakKb;
        fastest.status = 0;
    }
    return fastest;
}

// Milliseconds from handing the text to the document to the text box's first paint.
double showInTextBox(const QString &text)
{
    Document document;
    QPlainTextEdit box;
    // As the window has it.
    document.textDocument()->setDocumentLayout(
        new QPlainTextDocumentLayout(document.textDocument()));
    box.setDocument(document.textDocument());
    box.resize(900, 700);
    box.show();
    QApplication::processEvents();
    bool painted = false;
    struct Watch : QObject {
        bool &painted;
        explicit Watch(bool &p) : painted(p) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch(painted);
    box.viewport()->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    document.setText(text);
    box.viewport()->update();
    while (!painted)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--read") {
        qputenv("QT_QPA_PLATFORM", "minimal");
        QGuiApplication app(argc, argv);
        return readOnly(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = BenchOption(arguments, "--runs", 3);
    const qsizetype bytes = qsizetype(BenchOption(arguments, "--kb", 1000)) * 1000;
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir dir;
    const QString markdown = dir.filePath(QStringLiteral("book.md"));
    const QString markdownText = bookMarkdown(bytes);
    if (!writeFile(markdown, markdownText.toUtf8()))
        return 1;
    for (const char *format : {"epub", "docx", "odt"}) {
        const QString out = dir.filePath(QStringLiteral("book.") + QLatin1String(format));
        if (RunProgram({QStringLiteral("pandoc"), markdown, QStringLiteral("-o"), out}).status !=
            0) {
            std::fprintf(stderr, "pandoc could not make %s\n", format);
            return 1;
        }
    }
    {
        QTextDocument text;
        text.setMarkdown(markdownText);
        QPdfWriter pdf(dir.filePath(QStringLiteral("book.pdf")));
        pdf.setTitle(QStringLiteral("A Long Book"));
        text.print(&pdf);
    }
    std::printf("A book of %lld characters of text in 40 chapters; best of %d runs.\n",
                qlonglong(bytes), runs);
    for (const char *format : {"epub", "docx", "odt", "pdf"}) {
        const QString file = dir.filePath(QStringLiteral("book.") + QLatin1String(format));
        const bool pdf = QByteArray(format) == "pdf";
        const Measured ours = best(runs, {self, QStringLiteral("--read"), file});
        const Measured peer =
            pdf ? best(runs, {QStringLiteral("pdftotext"), file, dir.filePath("peer.txt")})
                : best(runs,
                       {QStringLiteral("pandoc"), QStringLiteral("-t"), QStringLiteral("plain"),
                        file, QStringLiteral("-o"), dir.filePath("peer.txt")});
        const double memory = double(growthKb(self, file)) * 1024 / double(bytes);
        std::printf("%-4s (%4lld KB)  Parlora %6.3f s (%5.2f s cpu)  %-9s %6.3f s (%5.2f s cpu)"
                    "  ratio %.2f, cpu %.2f (goal <= %.2f)   peak %.2f x the text (goal < 3)\n",
                    format, qlonglong(QFileInfo(file).size() / 1024), ours.seconds, ours.cpuSeconds,
                    pdf ? "pdftotext" : "pandoc", peer.seconds, peer.cpuSeconds,
                    ours.seconds / peer.seconds, ours.cpuSeconds / peer.cpuSeconds,
                    pdf ? 1.2 : 0.25, memory);
        std::fflush(stdout);
    }

    ImportProgress progress;
    const ImportResult book = ImportBook(dir.filePath(QStringLiteral("book.epub")), progress);
    double fastest = -1;
    for (int i = 0; i < runs; ++i) {
        const double ms = showInTextBox(book.book.text);
        fastest = fastest < 0 ? ms : std::min(fastest, ms);
    }
    std::printf("the text box shows the book in %.0f ms (goal < 500 ms)\n", fastest);
    return 0;
}
