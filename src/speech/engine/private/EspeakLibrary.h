#pragma once

#ifndef PARLORA_SPEECH_PRIVATE
#error "engine/private/ belongs to the speech library: include engine/SpeechEngine.h instead"
#endif

#include "engine/SpeechEngine.h"

#include <QByteArray>

#include <cstdint>
#include <mutex>
#include <vector>

// A word the library reached: its first sample, counted from the start of the synthesis,
// and its first code point in the text.
struct SpokenWord {
    qint64 sample;
    size_t codePoint;
};

// The eSpeak NG library. It keeps global state and may be started only once per process
// (terminating and starting again deadlocks): this is the program's one process-wide object.
// Every engine shares that one start and takes turns with the library.
class EspeakLibrary
{
public:
    static EspeakLibrary &instance();

    // Starts the library where that was not tried yet; its sample rate, 0 when it could not
    // start.
    int start();
    // Every language voice as a male and a female rendition; none before start().
    std::vector<VoiceInfo> voices();
    // Its version, and the data folder once it has started.
    SpeechLibraryInfo info();

    // Takes the sound of a synthesis as it comes: samples (none at the end) and the words
    // that begin in them. False stops the synthesis.
    class Receiver
    {
    public:
        virtual bool sound(const int16_t *samples, int count,
                           const std::vector<SpokenWord> &words) = 0;

    protected:
        ~Receiver() = default;
    };

    // One thread's turn with the library: the library's lock is held while it lasts.
    class Turn
    {
    public:
        // Loads `voice` unless it is the one loaded; false when it could not be loaded.
        bool setVoice(const QByteArray &voice);
        void setRateAndPitch(int rate, int pitch);
        // Speaks `utf8` (NUL-ended) into `receiver`, with a pause after it when `endPause`;
        // returns when it is spoken or the receiver stopped it. False when the library refused
        // the text.
        bool synthesize(const QByteArray &utf8, bool endPause, Receiver &receiver);

    private:
        friend class EspeakLibrary;
        explicit Turn(EspeakLibrary &library) : m_library(library), m_lock(library.m_mutex) {}
        EspeakLibrary &m_library;
        std::unique_lock<std::mutex> m_lock;
    };
    Turn turn() { return Turn(*this); }

private:
    EspeakLibrary() = default;

    std::mutex m_mutex;
    bool m_tried = false;
    int m_sampleRate = 0;
    std::vector<VoiceInfo> m_voices;
    QByteArray m_voice; // the voice the library has loaded
};
