#include "novafetch/NovafetchWindow.h"

#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "platform/Launcher.h"
#include "widgets/WindowFont.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NovafetchWindow::NovafetchWindow(TextLookup &texts, Launcher &launcher, QWidget *parent)
    : QWidget(parent), m_texts(texts), m_launcher(launcher)
{
    setObjectName(QStringLiteral("frmNovafetch"));
    setWindowTitle(texts.GetLanguageString(QStringLiteral("novafetch_caption")));
    setWindowIcon(QIcon(QStringLiteral(":/images/parlora.png")));
    setFont(WindowFont(9));

    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblResult->setTextFormat(Qt::PlainText); // the feed's words are never markup
    txtNotes = new QPlainTextEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setReadOnly(true);
    txtNotes->setAccessibleName(texts.GetLanguageString(QStringLiteral("acc_novafetch_notes")));
    txtNotes->hide();
    cmdOpenLink = new QPushButton(texts.GetLanguageString(QStringLiteral("novafetch_open")), this);
    cmdOpenLink->setObjectName(QStringLiteral("cmdOpenLink"));
    cmdOpenLink->hide();
    cmdClose = new QPushButton(texts.GetLanguageString(QStringLiteral("companion_close")), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpenLink);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblResult);
    layout->addWidget(txtNotes, 1);
    layout->addLayout(buttons);
    resize(460, 160);

    connect(cmdOpenLink, &QPushButton::clicked, this, &NovafetchWindow::cmdOpenLink_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void NovafetchWindow::showChecking(const QString &product)
{
    lblResult->setText(FillPlaceholders(
        m_texts.GetLanguageString(QStringLiteral("novafetch_checking")), {product}));
}

void NovafetchWindow::showOutcome(const UpdateOutcome &outcome)
{
    lblResult->setText(outcome.message);
    txtNotes->setPlainText(outcome.notes);
    txtNotes->setVisible(!outcome.notes.isEmpty());
    m_link = outcome.link;
    cmdOpenLink->setVisible(outcome.kind == UpdateOutcome::NewVersion && m_link.isValid());
    cmdOpenLink->setToolTip(m_link.toString());
    if (cmdOpenLink->isVisible())
        cmdOpenLink->setFocus();
    else
        cmdClose->setFocus();
    if (txtNotes->isVisible())
        resize(width(), std::max(height(), 320));
}

void NovafetchWindow::cmdOpenLink_Click()
{
    if (m_link.isValid())
        m_launcher.openUrl(m_link);
}
