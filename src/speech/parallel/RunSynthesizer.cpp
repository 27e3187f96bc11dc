/*
 * Speaks one run on the calling thread by rebuilding its parts into a single SpeechText, cutting
 * it into pieces with PieceText::take, and passing each piece's UTF-8 to the library's synthesize
 * together with a PieceReceiver. The receiver turns the library's word marks into run-relative
 * sample and text positions, scales the samples by the gain, and forwards both to the Output. Each
 * piece's sample count is added to a running base, so that the words of the next piece are placed
 * after the sound before it. A stopped output and a refusing engine end the run with different
 * errors.
 */
#include "parallel/RunSynthesizer.h"

#include "engine/PieceText.h"
#include "engine/private/EspeakLibrary.h"
#include "engine/SpeechText.h"
#include "errors/ErrorNumbers.h"
#include "text/Pronunciation.h"

#include <algorithm>
#include <vector>

namespace
{

// The gain is fixed-point with 12 fraction bits, as the shift by 12 in sound() shows: 4096 leaves
// samples unchanged, and 6144 turns a sample of 1000 into 1500.
constexpr int kUnityGain = 4096;

// One piece's sound as the library hands it back.
class PieceReceiver final : public EspeakLibrary::Receiver
{
public:
    // Keeps references to `spoken` and `codePoints`, which must outlive the receiver; in speak()
    // both are locals of the same piece's loop turn. `sampleBase` is the number of run samples
    // spoken before this piece.
    PieceReceiver(const PieceText &spoken, const std::vector<qint32> &codePoints, qint64 sampleBase,
                  int gain, RunSynthesizer::Output &output)
        : m_spoken(spoken), m_codePoints(codePoints), m_sampleBase(sampleBase), m_gain(gain),
          m_output(output)
    {
    }

    bool sound(const int16_t *samples, int count, const std::vector<SpokenWord> &words) override
    {
        // Word marks index the piece's code points; an index past the table is dropped. The mark's
        // sample counts from the piece start, so adding the base makes it count from the run
        // start.
        for (const SpokenWord &word : words) {
            if (word.codePoint < m_codePoints.size())
                m_output.word(m_sampleBase + word.sample,
                              m_spoken.toText(m_codePoints[word.codePoint]));
        }
        // A call may carry only word marks; with no samples it returns true so synthesis goes on.
        if (!samples || count <= 0)
            return true;
        if (m_gain != kUnityGain) {
            // As the engine's stream applies it.
            m_scratch.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                m_scratch[size_t(i)] =
                    int16_t(std::clamp((int(samples[i]) * m_gain) >> 12, -32768, 32767));
            samples = m_scratch.data();
        }
        m_count += count;
        if (m_output.sound(samples, count))
            return true;
        // Lets speak() tell an output that stopped apart from an engine that refused the text.
        m_stopped = true;
        return false;
    }

    qint64 count() const { return m_count; }
    bool stopped() const { return m_stopped; }

private:
    const PieceText &m_spoken;
    const std::vector<qint32> &m_codePoints;
    const qint64 m_sampleBase;
    const int m_gain;
    RunSynthesizer::Output &m_output;
    std::vector<int16_t> m_scratch;
    qint64 m_count = 0;
    bool m_stopped = false;
};

// Shared by start() and by the voice being set again before each piece.
ErrorRecord voiceNotLoaded()
{
    ErrorRecord error;
    error.set(ErrorNumber::VoiceNotLoaded, QStringLiteral("The voice could not be loaded."));
    return error;
}

} // namespace

// A start result of zero or below counts as failure; the voice is loaded only once the library has
// started.
ErrorRecord RunSynthesizer::start(const QByteArray &voice)
{
    ErrorRecord error;
    EspeakLibrary &library = EspeakLibrary::instance();
    if (library.start() <= 0)
        error.set(ErrorNumber::NoEngine,
                  QStringLiteral("The eSpeak NG speech engine could not be started."));
    else if (!library.turn().setVoice(voice))
        error = voiceNotLoaded();
    return error;
}

ErrorRecord RunSynthesizer::speak(const SpeechRun &run, const Values &values, Output &output,
                                  ErrorRecord &warning)
{
    EspeakLibrary::Turn library = EspeakLibrary::instance().turn();
    ErrorRecord failure;
    qint64 samples = 0;
    // The run as the engine takes a text in parts, so that its pieces are prepared alike.
    SpeechText text;
    // The whole run is appended before any piece is taken, so PieceText::take can address it by
    // part index and position.
    for (const SpeechText::Part &part : run.parts)
        text.append(part.text, part.sentenceEnd);
    text.finish();
    // As the engine's job: a rule stopped as a runaway is skipped for the rest of the run.
    CorrectionRun correction{values.language, {}};
    for (size_t index = 0; index < run.parts.size(); ++index) {
        for (qsizetype at = 0; at < run.parts[index].text.size();) {
            PieceText spoken;
            // False ends this part: the loop moves on to the next part.
            if (!PieceText::take(text, index, at, values.pronunciation, spoken, &correction,
                                 run.before))
                break;
            // Only the first warning is kept, and one the caller passed in already failed is left
            // as it is.
            if (spoken.correctionError.failed() && !warning.failed())
                warning = spoken.correctionError;
            TextPieces::Encoded encoded;
            TextPieces::encode(spoken.spoken(), encoded);
            // Voice, rate and pitch are set again before every piece, the same as for the first
            // one.
            if (!library.setVoice(values.voice))
                return voiceNotLoaded();
            library.setRateAndPitch(values.rate, values.pitch);
            PieceReceiver receiver(spoken, encoded.codePointOffsets, samples, values.gain, output);
            const bool synthesized =
                library.synthesize(encoded.utf8, spoken.piece.sentenceEnd, receiver);
            if (receiver.stopped()) {
                failure.set(ErrorNumber::FileAccess, QString());
                return failure;
            }
            if (!synthesized) {
                failure.set(ErrorNumber::EngineFailed,
                            QStringLiteral("The speech engine refused the text."));
                return failure;
            }
            // Moves the base past this piece so the next piece's word samples follow it.
            samples += receiver.count();
            // The next piece starts where this one ended; the inner loop ends at the part's
            // length.
            at = spoken.piece.end;
        }
    }
    return failure;
}
