#include "dialogs/ErrorReportDialog.h"

#include "dialogs/ManualPage.h"
#include "help/HelpLinks.h"
#include "i18n/TextLookup.h"
#include "platform/Launcher.h"
#include "program/ProgramName.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

using Twips::place;
using Twips::px;

ErrorReportDialog::ErrorReportDialog(Launcher &launcher, TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_launcher(launcher), m_texts(texts)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(px(4920), px(1605));
    setFont(WindowFont());

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Label1"));
    m_message->setGeometry(place(120, 120, 3255, 1455));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setText(QStringLiteral(
        "Während der Ausführung von Parlora ist ein Fehler aufgetreten. Klicken Sie auf "
        "\"Ignorieren\" um diesen Fehler zu ignorieren, klicken Sie auf \"Informationen\" um "
        "weitere Informationen zu dem Fehler zu erhalten oder klicken Sie auf \"Abbrechen\" um "
        "Parlora zu beenden."));
    // The message must fit its fixed place whatever font the system substitutes for Tahoma.
    QFont labelFont = font();
    for (qreal size = 8.25; size > 6; size -= 0.25) {
        labelFont.setPointSizeF(size);
        const QRect needed = QFontMetrics(labelFont).boundingRect(
            QRect(QPoint(0, 0), QSize(m_message->width(), 10000)), Qt::TextWordWrap,
            m_message->text());
        if (needed.height() <= m_message->height())
            break;
    }
    m_message->setFont(labelFont);
    // The title bar has no text: screen readers announce the program and read the message.
    setAccessibleName(ProgramName);
    setAccessibleDescription(m_message->text());

    const auto button = [this](const char *name, const QString &text, int top) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place(3480, top, 1335, 375));
        b->setDefault(false);
        return b;
    };
    m_ignore = button("Command1", QStringLiteral("&Ignorieren"), 120);
    m_information = button("Command2", QStringLiteral("&Informationen"), 600);
    m_abort = button("Command3", QStringLiteral("&Abbrechen"), 1080);
    setTabOrder(m_ignore, m_information);
    setTabOrder(m_information, m_abort);
    m_ignore->setFocus();
    connect(m_ignore, &QPushButton::clicked, this, &ErrorReportDialog::ignore);
    connect(m_information, &QPushButton::clicked, this, &ErrorReportDialog::showInformation);
    connect(m_abort, &QPushButton::clicked, this, &ErrorReportDialog::abortProgram);

    // Loading: the system report tool. A missing one goes unnoticed, and the error being
    // reported stays as it is.
    // Named with its folder: a tool of the same name elsewhere on PATH is not ours.
    m_launcher.startDetached(m_texts.programFolder().file(QStringLiteral("sysinfo")),
                             {QStringLiteral("-s")});
}

void ErrorReportDialog::ignore()
{
    done(QDialog::Accepted); // hides; the instance stays loaded
}

void ErrorReportDialog::showInformation()
{
    const HelpLinks::ErrorInformation information =
        HelpLinks::ErrorInformationFor(m_texts, m_error.Number, m_error.Description);
    if (!information.inManual) {
        m_launcher.openUrl(information.url);
        return;
    }
    // A window of the report's own, so that it can be read while the report waits; it stays
    // open after Ignore.
    if (!m_page)
        m_page = new ManualPage(m_texts, this);
    m_page->showPage(information.url);
    m_page->show();
    m_page->raise();
    m_page->activateWindow();
}

void ErrorReportDialog::abortProgram()
{
    m_launcher.exitNow(0);
}

void ErrorReportDialog::closeEvent(QCloseEvent *event)
{
    m_discarded = true;
    QDialog::closeEvent(event);
}

void ErrorReportDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return; // no cancel button
    QDialog::keyPressEvent(event);
}

void ErrorReportDialog::showEvent(QShowEvent *event)
{
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    m_ignore->setFocus();
    QDialog::showEvent(event);
}
