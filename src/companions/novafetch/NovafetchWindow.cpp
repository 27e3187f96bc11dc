/*
 * Shows an update check to the user: a label with the outcome, a read-only notes box and a link
 * button, both hidden until showOutcome finds something for them. showChecking fills the label
 * while the check runs; showOutcome then replaces the text, keeps the link in m_link and picks the
 * focused button; openLink hands m_link to the Launcher. Texts come from TextLookup by key.
 */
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

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lblResult"));
    m_result->setWordWrap(true);
    m_result->setTextFormat(Qt::PlainText); // the feed's words are never markup
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtNotes"));
    m_notes->setReadOnly(true);
    m_notes->setAccessibleName(texts.GetLanguageString(QStringLiteral("acc_novafetch_notes")));
    m_notes->hide();
    m_openLink = new QPushButton(texts.GetLanguageString(QStringLiteral("novafetch_open")), this);
    m_openLink->setObjectName(QStringLiteral("cmdOpenLink"));
    m_openLink->hide();
    m_close = new QPushButton(texts.GetLanguageString(QStringLiteral("companion_close")), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_openLink);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_result);
    // Stretch factor 1 gives the notes box all the height the window gains.
    layout->addWidget(m_notes, 1);
    layout->addLayout(buttons);
    resize(460, 160);

    connect(m_openLink, &QPushButton::clicked, this, &NovafetchWindow::openLink);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void NovafetchWindow::showChecking(const QString &product)
{
    m_result->setText(FillPlaceholders(
        m_texts.GetLanguageString(QStringLiteral("novafetch_checking")), {product}));
}

void NovafetchWindow::showOutcome(const UpdateOutcome &outcome)
{
    m_result->setText(outcome.message);
    m_notes->setPlainText(outcome.notes);
    m_notes->setVisible(!outcome.notes.isEmpty());
    m_link = outcome.link;
    // An empty QUrl is invalid, so a refused or missing feed link hides the button even for a new
    // version.
    m_openLink->setVisible(outcome.kind == UpdateOutcome::NewVersion && m_link.isValid());
    // Fully encoded, the tooltip shows the address byte for byte rather than characters that could
    // pass for others.
    m_openLink->setToolTip(m_link.toString(QUrl::FullyEncoded));
    // isVisible reads true only once the window itself is shown, so this relies on show() having
    // come first.
    if (m_openLink->isVisible())
        m_openLink->setFocus();
    else
        m_close->setFocus();
    // Grows to at least 320 pixels, never shrinks: a height of 160 becomes 320, one of 400 stays
    // 400.
    if (m_notes->isVisible())
        resize(width(), std::max(height(), 320));
}

void NovafetchWindow::openLink()
{
    // Before any outcome m_link is empty and invalid, so an early click does nothing.
    if (m_link.isValid())
        m_launcher.openUrl(m_link);
}
