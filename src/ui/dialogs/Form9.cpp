#include "dialogs/Form9.h"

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

Form9::Form9(Launcher &launcher, TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_launcher(launcher), m_texts(texts)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral(" "));
    setFixedSize(px(4920), px(1605));
    setFont(WindowFont());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(place(120, 120, 3255, 1455));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(QStringLiteral(
        "Während der Ausführung von Parlora ist ein Fehler aufgetreten. Klicken Sie auf "
        "\"Ignorieren\" um diesen Fehler zu ignorieren, klicken Sie auf \"Informationen\" um "
        "weitere Informationen zu dem Fehler zu erhalten oder klicken Sie auf \"Abbrechen\" um "
        "Parlora zu beenden."));
    // The message must fit its fixed place whatever font the system substitutes for Tahoma.
    QFont labelFont = font();
    for (qreal size = 8.25; size > 6; size -= 0.25) {
        labelFont.setPointSizeF(size);
        const QRect needed = QFontMetrics(labelFont).boundingRect(
            QRect(QPoint(0, 0), QSize(Label1->width(), 10000)), Qt::TextWordWrap, Label1->text());
        if (needed.height() <= Label1->height())
            break;
    }
    Label1->setFont(labelFont);
    // The title bar has no text: screen readers announce the program and read the message.
    setAccessibleName(ProgramName);
    setAccessibleDescription(Label1->text());

    const auto button = [this](const char *name, const QString &text, int top) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place(3480, top, 1335, 375));
        b->setDefault(false);
        return b;
    };
    Command1 = button("Command1", QStringLiteral("&Ignorieren"), 120);
    Command2 = button("Command2", QStringLiteral("&Informationen"), 600);
    Command3 = button("Command3", QStringLiteral("&Abbrechen"), 1080);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form9::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form9::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form9::Command3_Click);

    // Loading: the system report tool. A missing one goes unnoticed, and the error being
    // reported stays as it is.
    // Named with its folder: a tool of the same name elsewhere on PATH is not ours.
    m_launcher.startDetached(m_texts.programFolder().file(QStringLiteral("sysinfo")),
                             {QStringLiteral("-s")});
}

void Form9::Command1_Click()
{
    done(QDialog::Accepted); // hides; the instance stays loaded
}

void Form9::Command2_Click()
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

void Form9::Command3_Click()
{
    m_launcher.exitNow(0);
}

void Form9::closeEvent(QCloseEvent *event)
{
    m_discarded = true;
    QDialog::closeEvent(event);
}

void Form9::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return; // no cancel button
    QDialog::keyPressEvent(event);
}

void Form9::showEvent(QShowEvent *event)
{
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    Command1->setFocus();
    QDialog::showEvent(event);
}
