/*
 * A frameless splash window. Form_Load centres and shows it, reads the language setting, fills its
 * texts and then starts Timer2 with the start delay. Timer1 steps a three-frame animation every
 * 250 ms from construction on. Timer2's first tick calls the loadMainWindow callback, shows the
 * window it returns and closes the splash, and the close stops both timers. m_handingOver keeps
 * the hand-over to a single run.
 */
#include "dialogs/Form2.h"

#include "i18n/TextLookup.h"
#include "settings/Settings.h"
#include "widgets/AnimationFrames.h"
#include "widgets/Branding.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

using Twips::place;
using Twips::px;

Form2::Form2(Settings &settings, TextLookup &texts, std::function<QWidget *()> loadMainWindow,
             QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_settings(settings),
      m_texts(texts), m_loadMainWindow(std::move(loadMainWindow))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Parlora loader"));
    setFixedSize(px(6855), px(3495));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(WindowFont());

    const auto label = [this](const char *name, const QRect &where, const QString &text = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(where);
        return l;
    };
    Image2 = label("Image2", place(480, 360, 5250, 1500));
    Image2->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    Label5 = label("Label5", place(120, 120, 2295, 255), Branding::Company);
    Label4 = label("Label4", place(4440, 120, 2295, 255), Branding::Copyright);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2 = label("Label2", place(3240, 1440, 2655, 255), Branding::Slogan);
    QFont bold = WindowFont();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    Label2->setFont(bold);
    Label6 = label("Label6", place(120, 2520, 2775, 255));
    Label3 = label("Label3", place(120, 2880, 4815, 855));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three frames share one spot, and frame 2 starts visible; each Timer1 tick passes the
    // array and AnimationFrame to ShowAnimationFrame and keeps the frame number it returns.
    for (int i = 0; i < 3; ++i) {
        Image1[i] = new QLabel(this);
        Image1[i]->setObjectName(QStringLiteral("Image1_%1").arg(i));
        Image1[i]->setGeometry(place(5040, 3000, 480, 480));
        Image1[i]->setPixmap(QPixmap(QStringLiteral(":/images/anim%1.png").arg(i)));
        Image1[i]->setVisible(i == 2);
    }
    Label1 = label("Label1", place(5520, 3120, 2535, 255));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &Form2::Timer1_Timer);
    // The animation runs from construction, while Timer2 gets its interval only in Form_Load.
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2, &QTimer::timeout, this, &Form2::Timer2_Timer);
}

int Form2::StartDelay(const QString &setting)
{
    // Only plain digits count after trimming: " 1500 " gives 1500, while "+5", "1.5", "0", "70000"
    // and an empty text all fall back to the StartDelay key's default.
    const QString text = setting.trimmed();
    bool ok = !text.isEmpty();
    for (QChar c : text)
        ok = ok && c.isDigit() && c.unicode() < 0x80;
    // Parsed as 64 bits, so an overlong digit string fails in toLongLong or at the bound instead
    // of wrapping.
    const long long value = ok ? text.toLongLong(&ok) : 0;
    if (!ok || value < 1 || value > 65535)
        return QLatin1String(SettingKeys::StartDelay.defaultValue).toInt();
    return int(value);
}

void Form2::Form_Load()
{
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Shown before the texts are read, so the splash appears at once; processEvents then paints
    // the texts before the delay starts.
    show();
    m_texts.ReadLanguageSetting(m_settings);
    Label1->setText(m_texts.GetLanguageString(QStringLiteral("loading")));
    Label3->setText(m_texts.GetLanguageString(QStringLiteral("license_information")));
    Label6->setText(
        QStringLiteral("Version %1.%2").arg(PARLORA_VERSION_MAJOR).arg(PARLORA_VERSION_MINOR));
    QCoreApplication::processEvents();
    Timer2->start(StartDelay(m_settings.value(SettingKeys::StartDelay)));
    QCoreApplication::processEvents();
}

void Form2::Timer1_Timer()
{
    AnimationFrame = ShowAnimationFrame(Image1, AnimationFrame);
    QCoreApplication::processEvents();
}

void Form2::Timer2_Timer()
{
    // The main window's load processes events, so a further tick can arrive meanwhile.
    if (m_handingOver)
        return;
    // The flag is set and Timer2 stopped before the callback, because the main window's load runs
    // events.
    m_handingOver = true;
    Timer2->stop();
    // With no callback, or a null window returned, the splash still closes and no window is shown.
    QWidget *mainWindow = m_loadMainWindow ? m_loadMainWindow() : nullptr;
    QCoreApplication::processEvents();
    if (mainWindow)
        mainWindow->show();
    // Closing goes through closeEvent, which also stops Timer1.
    close();
}

void Form2::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    Timer2->stop();
    QWidget::closeEvent(event);
}

void Form2::paintEvent(QPaintEvent *)
{
    // No title bar: a thin line along the edges stands in for the border.
    QPainter painter(this);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // Shrunk by one pixel so the right and bottom lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
