#include "dialogs/Form9.h"

#include "platform/Launcher.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace
{

const QString kKnowledgeBaseHost = QStringLiteral("kb.quenlow.example");

} // namespace

using Twips::place;
using Twips::px;

Form9::Form9(Launcher &launcher, const ProgramFolder &folder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_launcher(launcher)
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
    m_launcher.startDetached(folder.file(QStringLiteral("sysinfo")), {QStringLiteral("-s")});
}

QUrl Form9::InformationUrl(qint32 number, const QString &description)
{
    const QString url =
        QStringLiteral("https://") + kKnowledgeBaseHost + QStringLiteral("/error.php?n=") +
        QString::number(number) + QStringLiteral("&desc=") +
        QString::fromLatin1(QUrl::toPercentEncoding(description)) + QStringLiteral("&p=Parlora");
    return QUrl(url, QUrl::StrictMode);
}

void Form9::Command1_Click()
{
    done(QDialog::Accepted); // hides; the instance stays loaded
}

void Form9::Command2_Click()
{
    m_launcher.openUrl(InformationUrl(m_error.Number, m_error.Description));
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
