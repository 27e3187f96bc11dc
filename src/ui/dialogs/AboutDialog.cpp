/*
 * Builds a frameless About box out of labels at fixed places, four one-pixel frames as its border,
 * an OK button and a three-picture animation. load() then fills in the translated texts and the
 * version, and adds the distributor when the reseller info asks for it. A 250 ms timer steps the
 * animation until dismiss() stops it. OK, and any key pressed in the box or in one of its
 * children, go to dismiss(), which accepts the dialog.
 */
#include "dialogs/AboutDialog.h"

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
    // Each "/" and "-" is followed by U+2060, so a wrapped line does not break right after a
    // separator.
    path.replace(u'/', QStringLiteral("/\u2060"));
    path.replace(u'-', QStringLiteral("-\u2060"));
    return path;
}
} // namespace

AboutDialog::AboutDialog(TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_texts(texts)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Parlora"));
    Branding::ShapeBox(*this);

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
    // The lines take width() and height() as they are at this point, so the box must already have
    // its size; a later resize would leave them where they are.
    line("Line1", QRect(0, 0, width(), 1));
    line("Line2", QRect(width() - 1, 0, 1, height()));
    line("Line3", QRect(0, height() - 1, width(), 1));
    line("Line4", QRect(0, 0, 1, height()));

    const auto label = [this](const char *name, const QRect &where, const QString &text = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(where);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    QLabel *logo = label("Image2", place(480, 360, 5250, 1500));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    label("Label5", place(120, 120, 2295, 255), Branding::Company);
    QLabel *copyright = label("Label4", place(4440, 120, 2295, 255), Branding::Copyright);
    copyright->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Its place runs past the right edge; the text ends at the edge as the copyright line does.
    m_version = label("Label8", place(5520, 360, 2775, 255));
    // The width is cut so the label stops px(120) before the box's right edge, and the right
    // alignment ends the version text there.
    m_version->setGeometry(m_version->x(), m_version->y(), width() - m_version->x() - px(120),
                           m_version->height());
    m_version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont slogan = WindowFont(9.75);
    slogan.setBold(true);
    // Two labels with the same slogan in the same place.
    for (const char *name : {"Label6", "Label2"})
        label(name, place(3240, 1440, 2655, 255), Branding::Slogan)->setFont(slogan);
    m_distributorHeading = label("Label7", place(3240, 1800, 3135, 735));
    // Shown by load() only when reseller.show is set; otherwise the three distributor labels also
    // stay empty.
    m_distributorHeading->hide();
    m_distributor = label("lblHaendler", place(3240, 2040, 2895, 255));
    QFont bold = WindowFont();
    bold.setBold(true);
    m_distributor->setFont(bold);
    m_distributorMail = label("lblHaendlerMail", place(3240, 2280, 2895, 255));
    m_distributorUrl = label("lblHaendlerURL", place(3240, 2520, 2895, 255));
    for (QLabel *plain : {m_distributor, m_distributorMail, m_distributorUrl}) {
        plain->setTextFormat(Qt::PlainText); // a distributor's text, never markup
        plain->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    m_licence = label("Label3", place(120, 2880, 4815, 855));
    m_licence->setWordWrap(true);
    // Below the logo, left of the distributor block.
    m_licenceTerms = label("lblLicence", place(120, 1860, 3090, 960));
    m_licenceTerms->setWordWrap(true);
    m_licenceTerms->setTextFormat(Qt::PlainText);
    for (int i = 0; i < 3; ++i) {
        m_animation[i] =
            label(qPrintable(QStringLiteral("Image1_%1").arg(i)), place(5040, 3000, 480, 480));
        m_animation[i]->setPixmap(QPixmap(QStringLiteral(":/images/about%1.png").arg(i)));
        // The three pictures share one place, and only the last is visible before the first tick.
        m_animation[i]->setVisible(i == 2);
    }
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(place(5520, 3000, 1215, 375));
    connect(m_ok, &QPushButton::clicked, this, &AboutDialog::dismiss);

    m_animationTimer = new QTimer(this);
    m_animationTimer->setObjectName(QStringLiteral("Timer1"));
    m_animationTimer->setInterval(250);
    connect(m_animationTimer, &QTimer::timeout, this, &AboutDialog::onAnimationTick);

    // The box sees every key before its controls do.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Comes last because it needs every label made, and it starts the timer. A child added after
    // the filter loop above would not pass its keys to dismiss().
    load();
}

void AboutDialog::load()
{
    m_licence->setText(m_texts.GetLanguageString(QStringLiteral("license_information")));
    m_licenceTerms->setText(FillPlaceholders(
        m_texts.GetLanguageString(QStringLiteral("license_terms")), {Unbreakable(kLicenceFolder)}));
    m_distributorHeading->setText(m_texts.GetLanguageString(QStringLiteral("your_distributor")));
    m_version->setText(QStringLiteral("Version ") + ProgramVersion::Text());
    const ResellerInfo reseller = ReadResellerInfo(m_texts.programFolder());
    if (reseller.show) {
        m_distributor->setText(reseller.name);
        m_distributorMail->setText(reseller.mail);
        m_distributorUrl->setText(reseller.url);
        m_distributorHeading->show();
    }
    // Starts again from frame 0 each time load() runs.
    m_animationFrame = 0;
    m_animationTimer->start();
}

void AboutDialog::onAnimationTick()
{
    // The returned frame is kept, so the next tick goes on from the picture after this one.
    m_animationFrame = ShowAnimationFrame(m_animation, m_animationFrame);
    QCoreApplication::processEvents();
}

void AboutDialog::dismiss()
{
    // Stopped before accepting, because the dialog object outlives the closing and a running timer
    // would keep stepping the hidden animation.
    m_animationTimer->stop();
    accept();
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The key is consumed, so the child never acts on it. Space on OK dismisses once here, and
    // OK's clicked does not fire a second time.
    if (event->type() == QEvent::KeyPress) {
        dismiss();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The base class is not called, so Escape also accepts the dialog instead of rejecting it.
void AboutDialog::keyPressEvent(QKeyEvent *)
{
    dismiss();
}

void AboutDialog::showEvent(QShowEvent *event)
{
    // Centred on its screen's available area each time it is shown; with no screen it stays where
    // it is.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    m_ok->setFocus();
    QDialog::showEvent(event);
}
