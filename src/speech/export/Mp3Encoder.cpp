#include "export/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>

namespace
{

// LAME takes at most an int of samples at once and asks for 1.25 times as many bytes and
// 7200 more.
constexpr qint64 kChunk = 64 * 1024;
constexpr size_t kRoom = size_t(kChunk) * 5 / 4 + 7200;

} // namespace

std::unique_ptr<Mp3Encoder> Mp3Encoder::create(int sampleRate, int kbps, QString &why)
{
    lame_global_flags *flags = lame_init();
    if (!flags) {
        why = QStringLiteral("the MP3 encoder could not be started");
        return nullptr;
    }
    std::unique_ptr<Mp3Encoder> encoder(new Mp3Encoder(flags));
    lame_set_in_samplerate(flags, sampleRate);
    lame_set_out_samplerate(flags, sampleRate);
    lame_set_num_channels(flags, 1);
    lame_set_mode(flags, MONO);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, kbps);
    lame_set_quality(flags, kQuality);
    lame_set_write_id3tag_automatic(flags, 0);
    // A frame at 48 kbit/s at the speech rate is too small for LAME's info tag; none is
    // written, as with libsndfile.
    lame_set_bWriteVbrTag(flags, 0);
    if (lame_init_params(flags) < 0) {
        why =
            QStringLiteral("the MP3 encoder takes no %1 Hz at %2 kbit/s").arg(sampleRate).arg(kbps);
        return nullptr;
    }
    return encoder;
}

Mp3Encoder::~Mp3Encoder()
{
    lame_close(m_lame);
}

bool Mp3Encoder::encode(const int16_t *samples, qint64 count, std::vector<unsigned char> &bytes)
{
    for (qint64 at = 0; at < count; at += kChunk) {
        const int n = int(std::min(kChunk, count - at));
        const size_t before = bytes.size();
        bytes.resize(before + kRoom);
        const int made =
            lame_encode_buffer(m_lame, samples + at, nullptr, n, bytes.data() + before, int(kRoom));
        bytes.resize(before + size_t(std::max(made, 0)));
        if (made < 0)
            return false;
    }
    return true;
}

bool Mp3Encoder::finish(std::vector<unsigned char> &bytes)
{
    const size_t before = bytes.size();
    bytes.resize(before + kRoom);
    const int made = lame_encode_flush(m_lame, bytes.data() + before, int(kRoom));
    bytes.resize(before + size_t(std::max(made, 0)));
    return made >= 0;
}
