// Feeds arbitrary bytes to the INI reader and the code page. The first byte picks the
// section and key to look up, so that names hidden in the input get matched too.
#include "platform/CodePage.h"
#include "platform/IniReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString decoded = CodePage::decode(bytes);
    if (decoded.size() != bytes.size() || CodePage::encode(decoded) != bytes)
        std::abort(); // every byte must survive the round trip
    if (!CodePage::canEncode(decoded))
        std::abort();
    // Arbitrary UTF-16 (lone surrogates included) must encode without crashing.
    const QString utf16(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    if (CodePage::encode(utf16).size() > utf16.size())
        std::abort();

    static const char16_t *const names[] = {u"language", u"information", u"s", u"k",
                                            u"",         u"mnuNew",      u"[", u"="};
    const int pick = size > 0 ? data[0] : 0;
    const QStringView section(names[pick % 8]);
    const QStringView key(names[(pick / 8) % 8]);
    if (auto value = IniReader::lookup(bytes, section, key)) {
        if (value->size() > decoded.size())
            std::abort();
    }
    return 0;
}
