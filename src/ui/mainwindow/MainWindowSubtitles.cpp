#include "mainwindow/MainWindow.h"

#include "i18n/Placeholders.h"
#include "platform/Prompts.h"
#include "program/ProgramName.h"
#include "subtitles/SubtitleReader.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace
{

// So many problems are listed; the rest are counted by the first of them.
constexpr int kListedProblems = 12;

} // namespace

bool MainWindow::openSubtitles(const QString &path, bool later)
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

void MainWindow::showSubtitleReport()
{
    if (m_subtitleReport.isEmpty())
        return;
    const QString report = std::exchange(m_subtitleReport, QString());
    m_services.prompts.message(this, Prompts::Warning, ProgramName, report, Prompts::Ok);
}
