#pragma once

#include <QString>

#include <iterator>

// Sentences of a few common words and paragraphs of `paragraph` sentences, the same for the same
// `seed` each time: long texts whose sound tests compare.
inline QString GeneratedProse(int sentences, unsigned seed, int paragraph)
{
    static const char *const words[] = {"morning", "river", "the",   "garden", "window", "seven",
                                        "reads",   "quiet", "of",    "music",  "bright", "line",
                                        "people",  "and",   "every", "number", "speech", "aloud"};
    QString text;
    unsigned next = seed;
    for (int i = 0; i < sentences; ++i) {
        QString sentence;
        for (int w = 0, n = 6 + int(next % 9); w < n; ++w) {
            next = next * 1103515245u + 12345u;
            sentence += (w ? QStringLiteral(" ") : QString()) +
                        QLatin1String(words[(next >> 8) % std::size(words)]);
        }
        sentence[0] = sentence[0].toUpper();
        text += sentence +
                (i % paragraph == paragraph - 1 ? QStringLiteral(".\n\n") : QStringLiteral(". "));
    }
    return text;
}
