/*
 * Shows the progress of an export in a window that is not modal: a percent label, a bar and a
 * time-left label, all refilled by showProgress from texts looked up on each call. Cancel, Esc and
 * the close box all end in reject, which emits cancelled before hiding, so whoever runs the export
 * hears of every way out.
 */
#include "dialogs/ExportProgressDialog.h"

#include "i18n/TextLookup.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using Twips::place;
using Twips::px;

ExportProgressDialog::ExportProgressDialog(TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_texts(texts)
{
    setObjectName(QStringLiteral("ExportProgress"));
    setModal(false);
    setFont(WindowFont());
    setFixedSize(px(5400), px(1800));
    setWindowTitle(texts.GetLanguageString(QStringLiteral("ExportProgress_caption")));

    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("lblPercent"));
    m_percent->setGeometry(place(240, 180, 4920, 255));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("barProgress"));
    m_bar->setGeometry(place(240, 480, 4920, 300));
    // A range of 0 to 1000 gives the bar tenths of a percent: a fraction of 0.4567 sets 457, while
    // the label shows 45.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(windowTitle());
    m_timeLeft = new QLabel(this);
    m_timeLeft->setObjectName(QStringLiteral("lblTimeLeft"));
    m_timeLeft->setGeometry(place(240, 840, 4920, 255));
    m_cancel = new QPushButton(texts.GetLanguageString(QStringLiteral("command2")), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setGeometry(place(3825, 1260, 1335, 375));
    connect(m_cancel, &QPushButton::clicked, this, &ExportProgressDialog::reject);
    // Fills all three labels before the first real call, with the placeholder for an unknown time
    // left.
    showProgress(0, std::nullopt);
}

QString ExportProgressDialog::Duration(qint64 ms)
{
    // Rounds up to whole seconds, and negative values count as 0: 1001 ms becomes 2 s and shows as
    // "0:02".
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QChar(u'0'))
            .arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

void ExportProgressDialog::showProgress(double fraction, std::optional<qint64> msLeft)
{
    // Floored, so the label shows 100 only at completion: 0.999 shows 99.
    const int percent = int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
    QString text = m_texts.GetLanguageString(QStringLiteral("ExportProgress_percent"));
    m_percent->setText(text.replace(QStringLiteral("%p"), QString::number(percent)));
    // Rounded to the nearest step instead, so the bar can be one step ahead of the floored
    // percent.
    m_bar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
    QString left = m_texts.GetLanguageString(QStringLiteral("ExportProgress_timeleft"));
    m_timeLeft->setText(
        left.replace(QStringLiteral("%t"), msLeft ? Duration(*msLeft) : QStringLiteral("…")));
}

void ExportProgressDialog::reject()
{
    Q_EMIT cancelled();
    QDialog::reject();
}

void ExportProgressDialog::closeEvent(QCloseEvent *event)
{
    // The close is ignored and turned into reject, so the close box emits cancelled just as Cancel
    // does, and reject then hides the window.
    event->ignore();
    reject();
}
