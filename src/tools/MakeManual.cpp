// Turns the manual's Markdown chapters into the PDF for printing and the HTML page that Help
// shows in the program's own window, and its troubleshooting chapter into the HTML page that
// the error report shows at an error's anchor.
//   parlora-make-manual <manual.pdf> <manual.html> <page.html> <page chapter.md> <chapter.md>...
// A heading may end in "{#name}": the heading gets that anchor. Each top-level chapter after
// the first starts on a new page. The same chapters give the same PDF: fonts are embedded in a
// fixed order, and the creation date is that of SOURCE_DATE_EPOCH when it is set.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashSeed>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace
{

bool ReadText(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

// Markdown to a document with the anchors of "{#name}" headings, headings kept together with
// what follows them and each chapter on a page of its own.
void Fill(QTextDocument &document, const QString &markdown)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    static const QRegularExpression anchor(QStringLiteral("\\s*\\{#([A-Za-z0-9_-]+)\\}\\s*$"));
    bool firstChapter = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(level == 1 && !firstChapter ? QTextFormat::PageBreak_AlwaysBefore
                                                              : QTextFormat::PageBreak_Auto);
        format.setTopMargin(level == 1 ? 0 : 12);
        cursor.setBlockFormat(format);
        if (level == 1)
            firstChapter = false;
        const QRegularExpressionMatch match = anchor.match(block.text());
        if (!match.hasMatch())
            continue;
        cursor.setPosition(block.position() + int(match.capturedStart()));
        cursor.setPosition(block.position() + int(match.capturedEnd()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.setPosition(block.position());
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat named;
        named.setAnchor(true);
        named.setAnchorNames({match.captured(1)});
        cursor.mergeCharFormat(named);
    }
}

QString Title(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 1)
            return block.text();
    }
    return QStringLiteral("Parlora");
}

bool WriteHtml(const QTextDocument &document, const QString &path)
{
    QFile html(path);
    if (!html.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        html.write(document.toHtml().toUtf8()) < 0 || !html.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Puts the time of SOURCE_DATE_EPOCH in place of the creation date that Qt wrote, in a text of
// the same length ("D:" 14 digits, then "Z" or "+HH'mm'"), so that no offset in the file moves.
bool StampSourceDate(const QString &path)
{
    bool valid = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&valid);
    if (!valid)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = file.readAll();
    static const QRegularExpression date(
        QStringLiteral("/CreationDate \\(D:(\\d{14})(Z|[+-]\\d\\d'\\d\\d')\\)"));
    const QRegularExpressionMatch match = date.match(QString::fromLatin1(pdf));
    if (!match.hasMatch())
        return false;
    const QByteArray stamp =
        QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).toString(u"yyyyMMddHHmmss").toLatin1() +
        (match.capturedLength(2) == 1 ? QByteArray("Z") : QByteArray("Z00'00'"));
    pdf.replace(match.capturedStart(1), stamp.size(), stamp);
    return file.seek(0) && file.write(pdf) == pdf.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QHashSeed::setDeterministicGlobalSeed(); // Qt embeds the fonts in the order of a hash
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s manual.pdf manual.html page.html page.md chapter.md...\n",
                     argv[0]);
        return 2;
    }

    QString markdown;
    for (const QString &chapter : args.mid(4)) {
        QString text;
        if (!ReadText(chapter, text))
            return 1;
        markdown += text + QStringLiteral("\n\n");
    }
    QTextDocument manual;
    Fill(manual, markdown);
    manual.setMetaInformation(QTextDocument::DocumentTitle, Title(manual));
    QPdfWriter pdf(args.at(0));
    pdf.setTitle(Title(manual));
    pdf.setCreator(QStringLiteral("Parlora"));
    // Printing adds margins of its own (2 cm), the page needs none besides.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    manual.print(&pdf);
    if (!StampSourceDate(args.at(0))) {
        std::fprintf(stderr, "cannot date %s\n", qPrintable(args.at(0)));
        return 1;
    }
    if (!WriteHtml(manual, args.at(1)))
        return 1;

    QString pageText;
    if (!ReadText(args.at(3), pageText))
        return 1;
    QTextDocument page;
    Fill(page, pageText);
    page.setMetaInformation(QTextDocument::DocumentTitle, Title(page));
    if (!WriteHtml(page, args.at(2)))
        return 1;
    return QFileInfo(args.at(0)).size() > 0 ? 0 : 1;
}
