// The readers of documents beside the tools that do the same job, in one run, on one book of
// about 1 MB of text in 40 chapters (--kb N for another size):
//  1. EPUB, DOCX and ODT (made by pandoc from Markdown) beside `pandoc -t plain`;
//  2. PDF (made by Qt's PDF writer) beside `pdftotext`, and the PDF reader on 1, 2 and 4
//     threads;
//  3. how far the peak memory of each read rises above what the process held before it,
//     against the size of the book's text; for PDF also what Poppler's page text alone costs
//     (a page at a time, nothing kept), and the peak of a whole run over that of a one-page PDF
//     beside the same figure of `pdftotext`;
//  4. the window's text box showing the book (the text put in, laid out and painted).
// Each read is this program run again (`--read FILE`; `--growth FILE` also prints the rise of
// its peak memory), start-up included, as the peers are.
// Options: --runs N (best of N, default 3). Prints figures and ratios; it passes or fails
// nothing.
#include "BenchRun.h"
#include "books/BookImport.h"
#include "books/BookReaders.h"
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

#include <poppler-qt6.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Reads a document (a PDF on `threads` threads when more than 0); with `print`, prints how far
// the peak memory rose above what the process held before, in KB.
int readOnly(const QString &path, int threads, bool print)
{
    const long before = statusKb("VmRSS");
    ImportProgress progress;
    const ImportResult result = threads > 0
                                    ? PdfReader(threads).read(BookSource::file(path), progress)
                                    : ImportBook(path, progress);
    if (result.error.failed()) {
        std::fprintf(stderr, "%s\n", qPrintable(EnglishMessage(path, result.error)));
        return 1;
    }
    if (print)
        std::printf("%ld\n", statusKb("VmHWM") - before);
    return 0;
}

// Poppler's text of every page, a page at a time on `threads` threads (a document each), and
// nothing kept: what the PDF reader cannot go below. Prints the rise of the peak in KB.
int popplerOnly(const QString &path, int threads)
{
    const long before = statusKb("VmRSS");
    std::atomic<int> next{0};
    std::atomic<qsizetype> characters{0};
    const auto work = [&] {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        if (!document)
            return;
        for (int i; (i = next++) < document->numPages();) {
            if (const std::unique_ptr<Poppler::Page> page = document->page(i)) {
                for (const std::unique_ptr<Poppler::TextBox> &box : page->textList())
                    characters += box->text().size();
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    if (characters == 0)
        return 1;
    std::printf("%ld\n", statusKb("VmHWM") - before);
    return 0;
}

long growthKb(const QString &self, const QString &file, const char *mode = "--growth",
              int threads = 0)
{
    QProcess process;
    process.start(self, {QLatin1String(mode), file, QString::number(threads)});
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

// Runs a program and prints its peak resident memory in KB. A process forked from a large one
// counts the parent's pages as its own until it starts the program: this one is small.
int peakOfChild(char *argv[])
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The least peak of `runs` runs of a program in KB, measured by `--peak`.
long peakKb(const QString &self, int runs, const QStringList &program)
{
    long least = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.start(self, QStringList{QStringLiteral("--peak")} + program);
        process.waitForFinished(-1);
        const long kb = process.readAllStandardOutput().trimmed().toLong();
        least = least < 0 ? kb : std::min(least, kb);
    }
    return least;
}

// The PDF reader on 1, 2 and 4 threads; Poppler's own share; the whole run's peak over that
// of a one-page PDF, beside pdftotext's.
void pdfFigures(const QString &self, const QTemporaryDir &dir, int runs, qsizetype bytes)
{
    const QString book = dir.filePath(QStringLiteral("book.pdf"));
    const QString page = dir.filePath(QStringLiteral("page.pdf"));
    const auto times = [&](double kb) { return kb * 1024 / double(bytes); };
    for (const int threads : {1, 2, 4}) {
        const QString count = QString::number(threads);
        const Measured ours = best(runs, {self, QStringLiteral("--read"), book, count});
        std::printf("pdf on %d thread(s): Parlora %6.3f s (%5.2f s cpu)  peak %.2f x the text;"
                    "  Poppler's page text alone, nothing kept: peak %.2f x\n",
                    threads, ours.seconds, ours.cpuSeconds,
                    times(double(growthKb(self, book, "--growth", threads))),
                    times(double(growthKb(self, book, "--poppler", threads))));
    }
    // What a run of `program` on the book costs beyond a run on one page.
    const auto rise = [&](const QStringList &program, const QStringList &after) {
        return double(peakKb(self, runs, program + QStringList{book} + after) -
                      peakKb(self, runs, program + QStringList{page} + after));
    };
    const double ours = rise({self, QStringLiteral("--read")}, {});
    const double peer = rise({QStringLiteral("pdftotext"), QStringLiteral("-q")},
                             {dir.filePath(QStringLiteral("peer.txt"))});
    std::printf("pdf peak of a whole run over that of a one-page PDF: Parlora %.2f x the text,"
                "  pdftotext %.2f x\n",
                times(ours), times(peer));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc >= 3 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--peak")
        return peakOfChild(argv + 2);
    if (mode == "--read" || mode == "--growth" || mode == "--poppler") {
        qputenv("QT_QPA_PLATFORM", "minimal");
        QGuiApplication app(argc, argv);
        const QString file = QString::fromLocal8Bit(argv[2]);
        const int threads = argc >= 4 ? QByteArray(argv[3]).toInt() : 0;
        return mode == "--poppler" ? popplerOnly(file, threads)
                                   : readOnly(file, threads, mode == "--growth");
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
        QTextDocument page;
        page.setMarkdown(bookMarkdown(1000));
        QPdfWriter onePage(dir.filePath(QStringLiteral("page.pdf")));
        page.print(&onePage);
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

    pdfFigures(self, dir, runs, bytes);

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
