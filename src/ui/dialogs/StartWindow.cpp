/*
 * Shows the start-up splash: it builds fixed labels, a three-frame animation and two timers, then
 * load() centres and shows the window, fills in the translated texts and starts the hand-over
 * timer. Each animation tick steps the frames; when the hand-over timer fires, onStartDelayOver
 * runs the main-window loader once, shows its result and closes the splash. closeEvent stops both
 * timers, so nothing fires after the window is gone.
 */
#include "dialogs/StartWindow.h"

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

StartWindow::StartWindow(Settings &settings, TextLookup &texts,
                         std::function<QWidget *()> loadMainWindow, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_settings(settings),
      m_texts(texts), m_loadMainWindow(std::move(loadMainWindow))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Parlora loader"));
    Branding::ShapeBox(*this);

    // Each label is a child of the window, so Qt deletes it with the window.
    const auto label = [this](const char *name, const QRect &where, const QString &text = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(where);
        return l;
    };
    QLabel *logo = label("Image2", place(480, 360, 5250, 1500));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    label("Label5", place(120, 120, 2295, 255), Branding::Company);
    QLabel *copyright = label("Label4", place(4440, 120, 2295, 255), Branding::Copyright);
    copyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QLabel *slogan = label("Label2", place(3240, 1440, 2655, 255), Branding::Slogan);
    QFont bold = WindowFont();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    slogan->setFont(bold);
    m_version = label("Label6", place(120, 2520, 2775, 255));
    m_licence = label("Label3", place(120, 2880, 4815, 855));
    m_licence->setWordWrap(true);
    m_licence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int i = 0; i < 3; ++i) {
        m_animation[i] = new QLabel(this);
        m_animation[i]->setObjectName(QStringLiteral("Image1_%1").arg(i));
        m_animation[i]->setGeometry(place(5040, 3000, 480, 480));
        m_animation[i]->setPixmap(QPixmap(QStringLiteral(":/images/anim%1.png").arg(i)));
        // Only the last of the three frames shows at first; the animation ticks switch them from
        // there.
        m_animation[i]->setVisible(i == 2);
    }
    m_loading = label("Label1", place(5520, 3120, 2535, 255));

    m_animationTimer = new QTimer(this);
    m_animationTimer->setObjectName(QStringLiteral("Timer1"));
    m_animationTimer->setInterval(250);
    connect(m_animationTimer, &QTimer::timeout, this, &StartWindow::onAnimationTick);
    m_animationTimer->start();
    m_handOverTimer = new QTimer(this);
    m_handOverTimer->setObjectName(QStringLiteral("Timer2"));
    // The hand-over timer is not single-shot and only starts in load(), with the interval from the
    // setting.
    connect(m_handOverTimer, &QTimer::timeout, this, &StartWindow::onStartDelayOver);
}

int StartWindow::StartDelay(const QString &setting)
{
    const QString text = setting.trimmed();
    // An empty or all-blank setting is refused here, before any digit check.
    bool ok = !text.isEmpty();
    for (QChar c : text)
        ok = ok && c.isDigit() && c.unicode() < 0x80;
    // toLongLong clears ok when the digits overflow a long long, so a very long number falls back
    // to the default.
    const long long value = ok ? text.toLongLong(&ok) : 0;
    // Examples: " 3000 " gives 3000; "0", "-5", "70000" and "2s" all give the setting's default
    // value.
    if (!ok || value < 1 || value > 65535)
        return QLatin1String(SettingKeys::StartDelay.defaultValue).toInt();
    return int(value);
}

void StartWindow::load()
{
    // Centring before show() avoids showing the window at its first position.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    show();
    // The language setting is read before any lookup, so the texts below come in the chosen
    // language.
    m_texts.ReadLanguageSetting(m_settings);
    m_loading->setText(m_texts.GetLanguageString(QStringLiteral("loading")));
    m_licence->setText(m_texts.GetLanguageString(QStringLiteral("license_information")));
    m_version->setText(
        QStringLiteral("Version %1.%2").arg(PARLORA_VERSION_MAJOR).arg(PARLORA_VERSION_MINOR));
    // Lets the shown window paint its texts before the delay starts.
    QCoreApplication::processEvents();
    m_handOverTimer->start(StartDelay(m_settings.value(SettingKeys::StartDelay)));
    QCoreApplication::processEvents();
}

void StartWindow::onAnimationTick()
{
    m_animationFrame = ShowAnimationFrame(m_animation, m_animationFrame);
    QCoreApplication::processEvents();
}

void StartWindow::onStartDelayOver()
{
    // The main window's load processes events, so a further tick can arrive meanwhile.
    if (m_handingOver)
        return;
    m_handingOver = true;
    // Stopping here keeps the repeating timer from firing again while the main window loads.
    m_handOverTimer->stop();
    // With no loader, or a loader returning null, the splash still closes.
    QWidget *mainWindow = m_loadMainWindow ? m_loadMainWindow() : nullptr;
    QCoreApplication::processEvents();
    if (mainWindow)
        mainWindow->show();
    close();
}

void StartWindow::closeEvent(QCloseEvent *event)
{
    m_animationTimer->stop();
    m_handOverTimer->stop();
    // Stopping both timers first means no frame or hand-over tick reaches a closed window.
    QWidget::closeEvent(event);
}

void StartWindow::paintEvent(QPaintEvent *)
{
    // No title bar: a thin line along the edges stands in for the border.
    QPainter painter(this);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // Shrinking by one pixel keeps the right and bottom edges of the outline inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
