/*
 * Draws a one-line progress bar on a terminal with a carriage return and the erase-to-end-of-line
 * escape, redrawing at most every kRedrawMs unless forced. start turns drawing on only for a
 * terminal; update, message and finish redraw through draw, and clear takes the bar off and turns
 * drawing off.
 */
#include "ProgressBar.h"

#include <algorithm>

namespace
{

constexpr qint64 kRedrawMs = 100;

QString duration(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    // From one hour on "h:mm:ss", else "m:ss": 3725000 ms gives "1:02:05", 65000 ms gives "1:05".
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
            .arg(seconds % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace

ProgressBar::ProgressBar(std::FILE *out, bool terminal) : m_out(out), m_terminal(terminal) {}

void ProgressBar::start(qint64 total)
{
    m_total = total;
    m_on = m_terminal;
    m_clock.start();
}

void ProgressBar::clear()
{
    if (m_shown) {
        std::fputs("\r\x1b[K", m_out);
        std::fflush(m_out);
    }
    m_shown = false;
    m_on = false;
}

QString ProgressBar::line(qint64 done, qint64 total, qint64 elapsedMs, int width)
{
    // Without a total the bar shows full.
    const double share = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 1.0;
    const int marks = int(share * width);
    // marks rounds down: 50 % of 30 gives 15 "#" and 15 "-".
    QString text = u'[' + QString(marks, u'#') + QString(width - marks, u'-') + u']';
    text += QStringLiteral(" %1 %").arg(int(share * 100), 3);
    text += QStringLiteral("  %1 elapsed").arg(duration(elapsedMs));
    // The rest at the pace so far.
    const QString left = share > 0 ? duration(qint64(double(elapsedMs) * (1 - share) / share))
                                   : QStringLiteral("-:--");
    // left is elapsed × (1 − share) / share: 10 s at 25 % gives 30 s; at 0 % it shows "-:--".
    text += QStringLiteral("  %1 left").arg(left);
    return text;
}

void ProgressBar::draw(bool force)
{
    if (!m_on)
        return;
    const qint64 now = m_clock.elapsed();
    // m_drawnAt is -1 until the first draw, so that one is never held back.
    if (!force && m_drawnAt >= 0 && now - m_drawnAt < kRedrawMs)
        return;
    m_drawnAt = now;
    m_shown = true;
    // Back to the line's start, the bar, the rest of the line cleared.
    std::fprintf(m_out, "\r%s\x1b[K", line(m_done, m_total, now).toLocal8Bit().constData());
    std::fflush(m_out);
}

void ProgressBar::update(qint64 done)
{
    m_done = done;
    draw(false);
}

void ProgressBar::message(const QString &text)
{
    // The bar's line is erased before the message and drawn again under it, so the two never share
    // a line.
    if (m_shown)
        std::fputs("\r\x1b[K", m_out);
    std::fprintf(m_out, "%s\n", text.toLocal8Bit().constData());
    std::fflush(m_out);
    if (m_shown)
        draw(true);
}

void ProgressBar::finish()
{
    if (!m_on)
        return;
    m_done = m_total;
    draw(true);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}
