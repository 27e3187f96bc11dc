#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>

// How far an import has come, and whether it is to stop: written by the thread that reads,
// looked at and cancelled from any other.
class ImportProgress
{
public:
    // `done` of `total` steps (pages, parts, bytes); false when the import is to stop.
    bool advance(qint64 done, qint64 total)
    {
        m_total.store(total, std::memory_order_relaxed);
        m_done.store(done, std::memory_order_relaxed);
        return !cancelled();
    }
    // 0 to 1000.
    int permille() const
    {
        const qint64 total = m_total.load(std::memory_order_relaxed);
        const qint64 done = m_done.load(std::memory_order_relaxed);
        return total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0;
    }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
};
