#pragma once

#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <thread>
#include <vector>

// Whether the machine has a sound output. The question goes to the sound server, which may
// take its time: the GUI thread never waits for the answer.
class SoundCheck
{
public:
    virtual ~SoundCheck() = default;
    // Calls `then` with the answer on the GUI thread: at once when it is known, else when it
    // comes, unless `context` is gone by then.
    virtual void whenAnswered(QObject *context, std::function<void(bool present)> then) = 0;
};

// Asks with `ask` on a thread of its own from construction on; `ask` keeps a deadline of its
// own, which bounds the wait of the destructor.
class ThreadedSoundCheck : public QObject, public SoundCheck
{
public:
    explicit ThreadedSoundCheck(std::function<bool()> ask);
    ~ThreadedSoundCheck() override;

    void whenAnswered(QObject *context, std::function<void(bool present)> then) override;

private:
    void onAnswer(bool present);

    std::optional<bool> m_answer;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_waiting;
    std::thread m_asking;
};

// An answer known beforehand.
class KnownSoundCheck : public SoundCheck
{
public:
    explicit KnownSoundCheck(bool present) : m_present(present) {}
    void whenAnswered(QObject *, std::function<void(bool present)> then) override
    {
        then(m_present);
    }

private:
    bool m_present;
};
