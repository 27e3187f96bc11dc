#include "mainwindow/Form1.h"

#include "export/SpeechExporter.h"
#include "i18n/Placeholders.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "settings/Settings.h"
#include "subtitles/SubtitleReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace
{

// So many problems are listed; the rest are counted by the first of them.
constexpr int kListedProblems = 12;
// A title taken from the text is cut here.
constexpr qsizetype kLongestTitle = 80;

} // namespace

bool Form1::openSubtitles(const QString &path, bool later)
{
    const auto format = SubtitleReader::formatOfPath(path);
    if (!format)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportFailure("OpenFile_failed", path);
        return true;
    }
    const SubtitleReader::Result read = SubtitleReader::read(file.readAll(), *format);
    // The text of the cues, never the file: Save asks for a name of its own.
    m_document.clear();
    m_document.setText(SubtitleReader::documentText(read.cues));
    m_document.markClean();
    m_subtitles = OpenedSubtitles{path, read.cues};
    if (read.problems.empty())
        return true;
    QStringList lines{
        FillPlaceholders(text("Subtitles_problems"), {QDir::toNativeSeparators(path)})};
    for (size_t i = 0; i < read.problems.size() && i < size_t(kListedProblems); ++i) {
        const auto &problem = read.problems[i];
        lines << FillPlaceholders(
            text("Subtitles_line"),
            {QString::number(problem.line), text(SubtitleReader::problemKey(problem.kind))});
    }
    if (read.problems.size() > size_t(kListedProblems))
        lines << QStringLiteral("…");
    m_subtitleReport = lines.join(u'\n');
    // At the start the list waits for the window.
    if (!later || isVisible())
        showSubtitleReport();
    return true;
}

void Form1::showSubtitleReport()
{
    if (m_subtitleReport.isEmpty())
        return;
    const QString report = std::exchange(m_subtitleReport, QString());
    m_services.prompts.message(this, Prompts::Warning, ProgramName, report, Prompts::Ok);
}

void Form1::prepareExport(ExportOrder &order)
{
    order.subtitles = m_services.settings.exportSubtitles();
    // Named by its file, else by its first line.
    const QString file = m_subtitles ? m_subtitles->path : m_document.fileName();
    if (!file.isEmpty()) {
        order.tags.title = QFileInfo(file).completeBaseName();
    } else {
        const QString text = m_document.text();
        order.tags.title = text.left(text.indexOf(u'\r')).simplified().left(kLongestTitle);
    }
    if (!m_subtitles)
        return;
    // The cues as the document has them now: corrected texts are spoken, as long as each cue
    // still has its paragraph.
    const auto paragraphs = SubtitleReader::documentParagraphs(m_document.text());
    if (paragraphs.size() != m_subtitles->cues.size())
        return; // spoken as a text; the window says why

    order.cues = m_subtitles->cues;
    order.cuesFrom = m_subtitles->path;
    for (size_t i = 0; i < paragraphs.size(); ++i)
        order.cues[i].text = paragraphs[i];
}
