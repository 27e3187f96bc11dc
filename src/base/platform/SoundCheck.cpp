#include "platform/SoundCheck.h"

#include <utility>

ThreadedSoundCheck::ThreadedSoundCheck(std::function<bool()> ask)
{
    m_asking = std::thread([this, ask = std::move(ask)] {
        const bool present = ask && ask();
        QMetaObject::invokeMethod(
            this, [this, present] { onAnswer(present); }, Qt::QueuedConnection);
    });
}

ThreadedSoundCheck::~ThreadedSoundCheck()
{
    // An answer still on its way is dropped with this object.
    m_asking.join();
}

void ThreadedSoundCheck::whenAnswered(QObject *context, std::function<void(bool present)> then)
{
    if (m_answer)
        then(*m_answer);
    else
        m_waiting.emplace_back(context, std::move(then));
}

void ThreadedSoundCheck::onAnswer(bool present)
{
    m_answer = present;
    // A waiting caller may ask again from inside its call (a report's own event loop).
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[context, then] : waiting) {
        if (context)
            then(present);
    }
}
