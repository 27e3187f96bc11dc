#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct lame_global_struct;

// Mono MP3 through LAME at a constant bit rate, the frames handed back as bytes. LAME is set
// to algorithm quality 7 (libsndfile leaves it at 3): on speech at 48 kbit/s the search of
// the default costs 2.5 times the encoding, for a lower signal-to-noise ratio.
class Mp3Encoder
{
public:
    static constexpr int kQuality = 7;

    // Nothing, and why, when LAME takes neither the rate nor the bit rate.
    static std::unique_ptr<Mp3Encoder> create(int sampleRate, int kbps, QString &why);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder &) = delete;
    Mp3Encoder &operator=(const Mp3Encoder &) = delete;

    // Appends to `bytes` the frames that these samples complete; false when LAME failed.
    bool encode(const int16_t *samples, qint64 count, std::vector<unsigned char> &bytes);
    // Appends the last frames.
    bool finish(std::vector<unsigned char> &bytes);

private:
    explicit Mp3Encoder(lame_global_struct *lame) : m_lame(lame) {}
    lame_global_struct *m_lame;
};
