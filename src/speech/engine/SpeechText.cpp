/*
 * Keeps a speak's text as a list of parts that only grows, each part holding its start offset in
 * the whole text, with every member read and written under one mutex so that one thread can append
 * while others read. A reader asks stateOf() before part(): an index past the last part reads
 * Coming until finish() marks the text complete, and Ended after that.
 */
#include "engine/SpeechText.h"

std::shared_ptr<SpeechText> SpeechText::whole(const QString &text)
{
    auto result = std::make_shared<SpeechText>();
    result->append(text);
    result->finish();
    return result;
}

void SpeechText::append(const QString &text, bool sentenceEnd)
{
    // Empty text returns before taking the lock and adds no part, so no stored part is empty.
    if (text.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    // The new part's offset is the size before it, so offsets follow on from each other: appending
    // "Hi." and then "Go." gives offsets 0 and 3 and a size of 6.
    m_parts.push_back({text, m_size, sentenceEnd});
    m_size += text.size();
}

void SpeechText::finish()
{
    std::lock_guard lock(m_mutex);
    m_complete = true;
}

bool SpeechText::complete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

SpeechText::PartState SpeechText::stateOf(size_t index) const
{
    std::lock_guard lock(m_mutex);
    if (index < m_parts.size())
        return PartState::Ready;
    // The part count and the complete flag are read under one lock, so a part appended before
    // finish() reads Ready, never Ended.
    return m_complete ? PartState::Ended : PartState::Coming;
}

qsizetype SpeechText::size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

size_t SpeechText::partCount() const
{
    std::lock_guard lock(m_mutex);
    return m_parts.size();
}

bool SpeechText::part(size_t index, Part &out) const
{
    std::lock_guard lock(m_mutex);
    if (index >= m_parts.size())
        return false;
    out = m_parts[index];
    return true;
}

QString SpeechText::joined() const
{
    std::lock_guard lock(m_mutex);
    QString text;
    text.reserve(m_size);
    for (const Part &part : m_parts)
        text += part.text;
    return text;
}

void SpeechText::setTiming(SpeechTiming timing)
{
    std::lock_guard lock(m_mutex);
    // An empty timing is stored as null, so readers only need to test the pointer.
    m_timing = timing.empty() ? nullptr : std::make_shared<const SpeechTiming>(std::move(timing));
}

std::shared_ptr<const SpeechTiming> SpeechText::timing() const
{
    std::lock_guard lock(m_mutex);
    return m_timing;
}
