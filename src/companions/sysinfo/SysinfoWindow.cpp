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

    lblDescription = new QLabel(text("sysinfo_description"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    txtReport = new QPlainTextEdit(m_report, this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtReport->setAccessibleName(text("sysinfo_caption"));
    txtReport->setAccessibleDescription(text("sysinfo_description"));
    txtReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    const auto button = [this](const char *name, const char *key) {
        auto *b = new QPushButton(text(key), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdCopy = button("cmdCopy", "sysinfo_copy");
    cmdSave = button("cmdSave", "sysinfo_save");
    cmdClose = button("cmdClose", "companion_close");

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDescription);
    layout->addWidget(txtReport, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(cmdCopy, &QPushButton::clicked, this, &SysinfoWindow::cmdCopy_Click);
    connect(cmdSave, &QPushButton::clicked, this, &SysinfoWindow::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

QString SysinfoWindow::text(const char *key, const QString &detail) const
{
    const QString value = m_texts.GetLanguageString(QString::fromLatin1(key));
    return detail.isNull() ? value : FillPlaceholders(value, {detail});
}

void SysinfoWindow::cmdCopy_Click()
{
    QGuiApplication::clipboard()->setText(m_report);
    lblStatus->setText(text("sysinfo_copied"));
}

void SysinfoWindow::cmdSave_Click()
{
    const QString filter = text("textfiles") + QStringLiteral(" (*.txt)|*.txt|") +
                           text("allfiles") + QStringLiteral(" (*.*)|*.*");
    const QString path = m_prompts.saveFileName(
        this, filter, QDir::home().filePath(QStringLiteral("parlora-system-report.txt")));
    if (path.isEmpty())
        return;
    // Whole or not at all: an existing file of that name stays as it was on failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_report.toUtf8()) < 0 || !file.commit()) {
        lblStatus->setText(text("sysinfo_save_failed", file.errorString()));
        return;
    }
    lblStatus->setText(text("sysinfo_saved", QDir::toNativeSeparators(path)));
}
