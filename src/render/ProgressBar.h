#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// The progress of a run on a terminal's line: a bar, the percent of the text spoken, the time
// taken and the time left, redrawn a few times a second. Off, it prints nothing.
class ProgressBar
{
public:
    // Until start(), messages only.
    ProgressBar(std::FILE *out, bool terminal);

    // From now on, the bar for `total` characters when on a terminal.
    void start(qint64 total);
    // `done` characters of the total are spoken.
    void update(qint64 done);
    // A message on a line of its own, above the bar.
    void message(const QString &text);
    // The bar at its end, and the line left to it.
    void finish();
    // The bar taken off its line.
    void clear();

    // "[#####-----]  50 %  0:10 elapsed  0:10 left" for `width` marks.
    static QString line(qint64 done, qint64 total, qint64 elapsedMs, int width = 30);

private:
    void draw(bool force);

    std::FILE *m_out;
    bool m_terminal;
    qint64 m_total = 0;
    bool m_on = false;
    qint64 m_done = 0;
    qint64 m_drawnAt = -1;
    bool m_shown = false;
    QElapsedTimer m_clock;
};
