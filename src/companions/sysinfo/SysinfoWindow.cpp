/*
 * The window shows a report text that it was given and never changes. It copies that text to the
 * clipboard or saves it to a file chosen through Prompts. Each action writes its outcome to the
 * status label, and every visible text comes from the language file through text().
 */
#include "sysinfo/SysinfoWindow.h"

#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "platform/Prompts.h"
#include "widgets/WindowFont.h"

#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

SysinfoWindow::SysinfoWindow(const QString &report, TextLookup &texts, Prompts &prompts,
                             QWidget *parent)
    : QWidget(parent), m_report(report), m_texts(texts), m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmSysInfo"));
    setWindowTitle(text("sysinfo_caption"));
    setWindowIcon(QIcon(QStringLiteral(":/images/parlora.png")));
    setFont(WindowFont(9));

    m_description = new QLabel(text("sysinfo_description"), this);
    m_description->setObjectName(QStringLiteral("lblDescription"));
    m_description->setWordWrap(true);
    // The report is shown in a fixed-width font without wrapping, so that its indented "label:
    // value" lines keep their columns.
    m_reportView = new QPlainTextEdit(m_report, this);
    m_reportView->setObjectName(QStringLiteral("txtReport"));
    m_reportView->setReadOnly(true);
    m_reportView->setAccessibleName(text("sysinfo_caption"));
    m_reportView->setAccessibleDescription(text("sysinfo_description"));
    m_reportView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_reportView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    const auto button = [this](const char *name, const char *key) {
        auto *b = new QPushButton(text(key), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_copy = button("cmdCopy", "sysinfo_copy");
    m_save = button("cmdSave", "sysinfo_save");
    m_close = button("cmdClose", "companion_close");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_description);
    layout->addWidget(m_reportView, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(m_copy, &QPushButton::clicked, this, &SysinfoWindow::copyReport);
    connect(m_save, &QPushButton::clicked, this, &SysinfoWindow::saveReport);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

// A null detail returns the text as it is. Any other detail, even an empty one, is put into the
// text's placeholder.
QString SysinfoWindow::text(const char *key, const QString &detail) const
{
    const QString value = m_texts.GetLanguageString(QString::fromLatin1(key));
    return detail.isNull() ? value : FillPlaceholders(value, {detail});
}

void SysinfoWindow::copyReport()
{
    // The stored report is copied, not the view. The view is read-only, so both hold the same
    // text.
    QGuiApplication::clipboard()->setText(m_report);
    m_status->setText(text("sysinfo_copied"));
}

void SysinfoWindow::saveReport()
{
    // The filter is a run of "description (pattern)|pattern" pairs joined by '|', handed to
    // saveFileName as it is.
    const QString filter = text("textfiles") + QStringLiteral(" (*.txt)|*.txt|") +
                           text("allfiles") + QStringLiteral(" (*.*)|*.*");
    const QString path = m_prompts.saveFileName(
        this, filter, QDir::home().filePath(QStringLiteral("parlora-system-report.txt")));
    // An empty path leaves the status label as it was.
    if (path.isEmpty())
        return;
    // Whole or not at all: an existing file of that name stays as it was on failure.
    QSaveFile file(path);
    // The checks stop at the first failure: opening, a negative write count, or commit. QSaveFile
    // writes to a separate file and puts it in place only at commit, which is why a failure leaves
    // any existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_report.toUtf8()) < 0 || !file.commit()) {
        m_status->setText(text("sysinfo_save_failed", file.errorString()));
        return;
    }
    // The saved path is shown with the platform's separators.
    m_status->setText(text("sysinfo_saved", QDir::toNativeSeparators(path)));
}
