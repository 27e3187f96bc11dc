#include "subtitles/CueBuilder.h"

#include "engine/TextPieces.h"

#include <algorithm>
#include <limits>

namespace CueBuilder
{

namespace
{

// At most this long a word's beginning is moved on to its sound.
constexpr qint64 kLongestOnsetMs = 250;

struct Token {
    qsizetype start; // in the whole text
    QString text;
};

bool isDash(const QString &word)
{
    return word == u"-" || word == u"\u2013" || word == u"\u2014";
}

// A word after which a clause ends: "hills," "so:" "years\u2014"; a dash on its own begins the
// next clause instead.
bool endsClause(const QString &word)
{
    static const QString marks = QStringLiteral(",;:\u2013\u2014");
    return !word.isEmpty() && !isDash(word) && marks.contains(word.back());
}

qsizetype joinedLength(const QStringList &words, qsizetype from, qsizetype to)
{
    qsizetype length = 0;
    for (qsizetype i = from; i < to; ++i)
        length += words[i].size() + (i > from ? 1 : 0);
    return length;
}

// Greedy lines of at most kLineLength, a longer word cut into pieces.
QStringList greedyLines(const QStringList &words)
{
    QStringList lines;
    QString line;
    for (QString word : words) {
        while (word.size() > kLineLength) {
            if (!line.isEmpty())
                lines << std::exchange(line, QString());
            lines << word.left(kLineLength);
            word = word.mid(kLineLength);
        }
        if (!line.isEmpty() && line.size() + 1 + word.size() > kLineLength)
            lines << std::exchange(line, QString());
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

bool fits(const QStringList &words)
{
    return greedyLines(words).size() <= kLines;
}

// Where `words` are cut into the fewest cues that fit, with the longest as short as may be
// (a longer run of words, which no one reads as a sentence, is cut greedily).
std::vector<std::vector<Token>> splitEvenly(const std::vector<Token> &tokens,
                                            const QStringList &words)
{
    const qsizetype n = words.size();
    // Greedy gives the fewest.
    std::vector<qsizetype> greedy{0};
    for (qsizetype i = 1; i < n; ++i) {
        if (!fits(words.mid(greedy.back(), i + 1 - greedy.back())))
            greedy.push_back(i);
    }
    greedy.push_back(n);
    const qsizetype count = qsizetype(greedy.size()) - 1;
    std::vector<qsizetype> cuts = greedy;
    constexpr qsizetype kMostEvenWords = 120;
    if (count > 1 && n <= kMostEvenWords) {
        // longest[k][i]: the least longest cue when the first i words make k cues.
        constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max();
        std::vector<std::vector<qsizetype>> longest(size_t(count + 1),
                                                    std::vector<qsizetype>(size_t(n + 1), kNone));
        std::vector<std::vector<qsizetype>> from(size_t(count + 1),
                                                 std::vector<qsizetype>(size_t(n + 1), 0));
        longest[0][0] = 0;
        for (qsizetype k = 1; k <= count; ++k) {
            for (qsizetype i = 1; i <= n; ++i) {
                for (qsizetype j = i - 1; j >= 0; --j) {
                    const QStringList cue = words.mid(j, i - j);
                    if (!fits(cue))
                        break;
                    if (longest[k - 1][j] == kNone)
                        continue;
                    const qsizetype worst =
                        std::max(longest[k - 1][j], joinedLength(cue, 0, cue.size()));
                    if (worst < longest[k][i]) {
                        longest[k][i] = worst;
                        from[k][i] = j;
                    }
                }
            }
        }
        if (longest[count][n] != kNone) {
            cuts.assign(size_t(count + 1), n);
            for (qsizetype k = count, i = n; k > 0; --k) {
                i = from[k][i];
                cuts[size_t(k - 1)] = i;
            }
        }
    }
    std::vector<std::vector<Token>> parts;
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
        parts.emplace_back(tokens.begin() + cuts[k], tokens.begin() + cuts[k + 1]);
    return parts;
}

// The tokens of a sentence cut into cues: whole clauses where they fit, else words.
std::vector<std::vector<Token>> splitSentence(const std::vector<Token> &tokens)
{
    const auto texts = [](auto from, auto to) {
        QStringList words;
        for (auto it = from; it != to; ++it)
            words << it->text;
        return words;
    };
    std::vector<std::vector<Token>> clauses(1);
    for (const Token &token : tokens) {
        if (isDash(token.text) && !clauses.back().empty())
            clauses.emplace_back();
        clauses.back().push_back(token);
        if (endsClause(token.text))
            clauses.emplace_back();
    }
    if (clauses.back().empty())
        clauses.pop_back();

    std::vector<std::vector<Token>> cues;
    std::vector<Token> cue;
    const auto flush = [&] {
        if (!cue.empty())
            cues.push_back(std::exchange(cue, {}));
    };
    for (const auto &clause : clauses) {
        std::vector<Token> joined = cue;
        joined.insert(joined.end(), clause.begin(), clause.end());
        if (fits(texts(joined.begin(), joined.end()))) {
            cue = std::move(joined);
            continue;
        }
        flush();
        if (fits(texts(clause.begin(), clause.end()))) {
            cue = clause;
            continue;
        }
        // A clause too long for one cue: as few cues of words as it needs, as even as may be.
        for (auto &part : splitEvenly(clause, texts(clause.begin(), clause.end())))
            cues.push_back(std::move(part));
    }
    flush();
    return cues;
}

std::vector<Token> tokensOf(QStringView text, qsizetype from, qsizetype to)
{
    std::vector<Token> tokens;
    qsizetype i = from;
    while (i < to) {
        while (i < to && text[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < to && !text[i].isSpace())
            ++i;
        if (i > start)
            tokens.push_back({start, text.sliced(start, i - start).toString()});
    }
    return tokens;
}

} // namespace

QStringList wrap(const QStringList &words)
{
    QStringList best = greedyLines(words);
    if (best.size() != 2)
        return best;
    // Two lines: the break that makes them most even, one after a clause counting as far more
    // even than it is.
    qsizetype bestScore = -1;
    for (qsizetype at = 1; at < words.size(); ++at) {
        const qsizetype first = joinedLength(words, 0, at);
        const qsizetype second = joinedLength(words, at, words.size());
        if (first > kLineLength || second > kLineLength)
            continue;
        qsizetype score = std::abs(first - second) + (endsClause(words[at - 1]) ? 0 : 20);
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = {words.mid(0, at).join(u' '), words.mid(at).join(u' ')};
        }
    }
    return best;
}

std::vector<SubtitleCue> build(QStringView text, const SpeechTimeline &timeline, int sampleRate)
{
    // The words by their place in the text; the engine gives several for one number.
    std::vector<SpeechTimeline::Word> words = timeline.words();
    std::stable_sort(words.begin(), words.end(),
                     [](const auto &a, const auto &b) { return a.offset < b.offset; });

    struct Timed {
        QStringList words;
        qint64 firstWord; // samples
        qint64 lastWord;
    };
    // A rendering that ended early (stopped, a full disk) has spoken nothing past the word it
    // reached last: the rest of the text gets no cue.
    qsizetype spokenEnd = 0;
    if (!words.empty()) {
        spokenEnd = std::max_element(words.begin(), words.end(), [](const auto &a, const auto &b) {
                        return a.offset < b.offset;
                    })->offset;
        while (spokenEnd < text.size() && !text[spokenEnd].isSpace())
            ++spokenEnd;
    }
    std::vector<Timed> timed;
    for (qsizetype sentence = 0; sentence < spokenEnd;) {
        const qsizetype next =
            std::min(spokenEnd, sentence + TextPieces::nextSentenceStart(text.sliced(sentence), 0));
        const size_t sentenceCues = timed.size();
        QStringList unheard; // words before the first one heard in this sentence
        for (const auto &cue : splitSentence(tokensOf(text, sentence, next))) {
            const qsizetype from = cue.front().start;
            const qsizetype to = cue.back().start + cue.back().text.size();
            QStringList texts;
            for (const Token &token : cue)
                texts << token.text;
            auto word = std::lower_bound(words.begin(), words.end(), from,
                                         [](const auto &w, qsizetype at) { return w.offset < at; });
            if (word == words.end() || word->offset >= to) {
                // Nothing heard of it: shown with a neighbour in its sentence where both fit
                // in one cue, else from the last word heard before it.
                if (timed.size() > sentenceCues && fits(timed.back().words + texts))
                    timed.back().words << texts;
                else if (timed.size() > sentenceCues)
                    timed.push_back({texts, timed.back().lastWord, timed.back().lastWord});
                else
                    unheard << texts;
                continue;
            }
            Timed entry{texts, word->sample, word->sample};
            for (; word != words.end() && word->offset < to; ++word) {
                entry.firstWord = std::min(entry.firstWord, word->sample);
                entry.lastWord = std::max(entry.lastWord, word->sample);
            }
            if (!unheard.isEmpty() && fits(unheard + entry.words)) {
                entry.words = unheard + entry.words;
            } else if (!unheard.isEmpty()) {
                const qint64 before = timed.empty() ? 0 : timed.back().lastWord;
                timed.push_back({unheard, before, before});
            }
            unheard.clear();
            timed.push_back(std::move(entry));
        }
        sentence = next;
    }

    std::vector<SubtitleCue> cues;
    const auto ms = [sampleRate](qint64 sample) { return sample * 1000 / sampleRate; };
    const qint64 longestOnset = qint64(sampleRate) * kLongestOnsetMs / 1000;
    for (size_t i = 0; i < timed.size(); ++i) {
        const qint64 nextStart = i + 1 < timed.size() ? timed[i + 1].firstWord : timeline.samples();
        // A stop or a breath first: the cue shows with its sound, not before.
        const qint64 onsetBefore = std::min(timed[i].firstWord + longestOnset, nextStart);
        qint64 start = ms(timeline.soundStart(timed[i].firstWord, onsetBefore));
        qint64 end = ms(timeline.soundEnd(timed[i].firstWord, nextStart));
        if (!cues.empty())
            start = std::max(start, cues.back().endMs);
        // No sound heard (a volume of 0): shown until the next.
        if (end <= start)
            end = ms(nextStart);
        if (end <= start && !cues.empty()) {
            // No time of its own: shown with the cue before where both fit in one.
            const QStringList merged =
                cues.back().text.split(u'\n').join(u' ').split(u' ') + timed[i].words;
            if (fits(merged)) {
                cues.back().text = wrap(merged).join(u'\n');
                continue;
            }
        }
        cues.push_back({start, std::max(end, start + 1), wrap(timed[i].words).join(u'\n')});
    }
    return cues;
}

} // namespace CueBuilder
