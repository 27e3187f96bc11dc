/*
 * Builds the About box as a fixed-size white frameless dialog with hand-placed labels, a
 * three-frame animation and one OK button. The constructor creates every child, routes every
 * child's key presses to the dialog, then calls Form_Load, which fills in the translated texts,
 * the version and, when the reseller data says so, the distributor block, and starts the animation
 * timer. Timer ticks step the frames; OK, or any key on the box or a child, stops the timer and
 * accepts. showEvent centres the box and gives OK the focus.
 */
#include "dialogs/frmAbout.h"

#include "i18n/Placeholders.h"
#include "i18n/TextLookup.h"
#include "program/ProgramVersion.h"
#include "program/Reseller.h"
#include "widgets/AnimationFrames.h"
#include "widgets/Branding.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using Twips::place;
using Twips::px;

namespace
{
// Where Debian systems keep the texts of the common licences, Parlora's GPL-3 among them.
const QString kLicenceFolder = QStringLiteral("/usr/share/common-licenses");

// A path that a wrapped line does not break within: a word joiner after each separator.
QString Unbreakable(QString path)
{
    // "/usr/share/common-licenses" gets four joiners this way: after each of its three slashes and
    // after the hyphen.
    path.replace(u'/', QStringLiteral("/\u2060"));
    path.replace(u'-', QStringLiteral("-\u2060"));
    return path;
}
} // namespace

frmAbout::frmAbout(TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_texts(texts)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Parlora"));
    // The size is fixed first: the four border lines and Label8 below take their lengths from
    // width() and height().
    setFixedSize(px(6855), px(3495));
    // Without autofill the white window colour would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(WindowFont());

    // No title bar or border: four thin lines frame the box.
    const auto line = [this](const char *name, const QRect &where) {
        auto *l = new QFrame(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(where);
        l->setAutoFillBackground(true);
        QPalette dark = l->palette();
        dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
        l->setPalette(dark);
        return l;
    };
    // Each line is one pixel thick, along the top, right, bottom and left edges in that order.
    Line1 = line("Line1", QRect(0, 0, width(), 1));
    Line2 = line("Line2", QRect(width() - 1, 0, 1, height()));
    Line3 = line("Line3", QRect(0, height() - 1, width(), 1));
    Line4 = line("Line4", QRect(0, 0, 1, height()));

    const auto label = [this](const char *name, const QRect &where, const QString &text = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(where);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    Image2 = label("Image2", place(480, 360, 5250, 1500));
    Image2->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    Label5 = label("Label5", place(120, 120, 2295, 255), Branding::Company);
    Label4 = label("Label4", place(4440, 120, 2295, 255), Branding::Copyright);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Its place runs past the right edge; the text ends at the edge as the copyright line does.
    Label8 = label("Label8", place(5520, 360, 2775, 255));
    // The new width ends px(120) before the right edge, where Label4 also ends: 4440 + 2295 = 6735
    // = 6855 - 120.
    Label8->setGeometry(Label8->x(), Label8->y(), width() - Label8->x() - px(120),
                        Label8->height());
    Label8->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont slogan = WindowFont(9.75);
    slogan.setBold(true);
    Label6 = label("Label6", place(3240, 1440, 2655, 255), Branding::Slogan);
    Label6->setFont(slogan);
    Label2 = label("Label2", place(3240, 1440, 2655, 255), Branding::Slogan);
    Label2->setFont(slogan);
    Label7 = label("Label7", place(3240, 1800, 3135, 735));
    // The distributor caption stays hidden unless Form_Load finds the distributor is to be shown.
    Label7->hide();
    lblHaendler = label("lblHaendler", place(3240, 2040, 2895, 255));
    QFont bold = WindowFont();
    bold.setBold(true);
    lblHaendler->setFont(bold);
    lblHaendlerMail = label("lblHaendlerMail", place(3240, 2280, 2895, 255));
    lblHaendlerURL = label("lblHaendlerURL", place(3240, 2520, 2895, 255));
    for (QLabel *plain : {lblHaendler, lblHaendlerMail, lblHaendlerURL}) {
        // Plain text format keeps any tags in the distributor's name, mail or address from being
        // rendered.
        plain->setTextFormat(Qt::PlainText); // a distributor's text, never markup
        plain->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    Label3 = label("Label3", place(120, 2880, 4815, 855));
    Label3->setWordWrap(true);
    // Below the logo, left of the distributor block.
    lblLicence = label("lblLicence", place(120, 1860, 3090, 960));
    lblLicence->setWordWrap(true);
    lblLicence->setTextFormat(Qt::PlainText);
    for (int i = 0; i < 3; ++i) {
        Image1[i] =
            label(qPrintable(QStringLiteral("Image1_%1").arg(i)), place(5040, 3000, 480, 480));
        Image1[i]->setPixmap(QPixmap(QStringLiteral(":/images/about%1.png").arg(i)));
        // Only the last frame shows until the timer starts stepping them.
        Image1[i]->setVisible(i == 2);
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(place(5520, 3000, 1215, 375));
    connect(Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Timer1_Timer);

    // The box sees every key before its controls do.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    Form_Load();
}

void frmAbout::Form_Load()
{
    Label3->setText(m_texts.GetLanguageString(QStringLiteral("license_information")));
    // The licence folder, with its joiners, is passed as the placeholder value for the licence
    // terms text.
    lblLicence->setText(FillPlaceholders(m_texts.GetLanguageString(QStringLiteral("license_terms")),
                                         {Unbreakable(kLicenceFolder)}));
    Label7->setText(m_texts.GetLanguageString(QStringLiteral("your_distributor")));
    Label8->setText(QStringLiteral("Version ") + ProgramVersion::Text());
    const ResellerInfo reseller = ReadResellerInfo(m_texts.programFolder());
    // When show is false the three distributor labels stay empty and their caption stays hidden.
    if (reseller.show) {
        lblHaendler->setText(reseller.name);
        lblHaendlerMail->setText(reseller.mail);
        lblHaendlerURL->setText(reseller.url);
        Label7->show();
    }
    // Resetting the frame index makes every load start the animation from the same frame.
    AnimationFrame = 0;
    Timer1->start();
}

void frmAbout::Timer1_Timer()
{
    AnimationFrame = ShowAnimationFrame(Image1, AnimationFrame);
    QCoreApplication::processEvents();
}

void frmAbout::Command1_Click()
{
    // The timer is stopped before accept(), so no tick runs on the closing box.
    Timer1->stop();
    accept();
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Any key press on a child closes the box and is consumed, so the child never sees it.
    if (event->type() == QEvent::KeyPress) {
        Command1_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::keyPressEvent(QKeyEvent *)
{
    // Key presses that reach the box itself, not through a child, close it the same way.
    Command1_Click();
}

void frmAbout::showEvent(QShowEvent *event)
{
    // Centring happens on each show, using the fixed size set in the constructor.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    Command1->setFocus();
    QDialog::showEvent(event);
}
