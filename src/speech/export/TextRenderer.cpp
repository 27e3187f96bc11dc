/*
 * Builds a TextRenderer from a copy of the voice: it checks that the copy can make a job, then
 * reads the engine's sample rate and the voice's name and language. Its speak function sets the
 * copy's speed to each call's rate and renders through one SpeechRenderer that all copies of the
 * function share.
 */
#include "export/TextRenderer.h"

#include "engine/SpeechVoice.h"
#include "export/SpeechRenderer.h"

#include <memory>

TextRenderer MakeTextRenderer(std::shared_ptr<SpeechEngine> engine, const SpeechVoice &voice,
                              ErrorRecord &failure)
{
    SpeechVoice copy = voice;
    if (!copy.makeJob(nullptr)) {
        failure = copy.lastError();
        return {};
    }
    failure.clear();
    // CurrentVoice is taken as one-based here: voice 1 is the engine's entry 0.
    const VoiceInfo &info = engine->voices()[size_t(copy.CurrentVoice() - 1)];
    const int sampleRate = engine->sampleRate();
    const int rate = copy.Speed();
    const auto renderer = std::make_shared<SpeechRenderer>(std::move(engine));
    return {sampleRate,
            rate,
            SpeechVoice::kMaxSpeed,
            info.name,
            QString::fromLatin1(info.language),
            [copy, renderer](const QString &text,
                             int at) mutable -> std::optional<std::vector<int16_t>> {
                copy.SetSpeed(at);
                ErrorRecord why;
                return renderer->renderToMemory(copy, text, why);
            }};
}
