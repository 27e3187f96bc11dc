// The text of a speak handed over in parts while the engine's worker reads it.
#include "engine/PieceText.h"
#include "engine/SpeechText.h"
#include "text/Pronunciation.h"

#include <QTest>

#include <atomic>
#include <thread>

class TestSpeechText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void partStates()
    {
        SpeechText text;
        QCOMPARE(text.stateOf(0), SpeechText::PartState::Coming);
        text.append(QStringLiteral("First."));
        QCOMPARE(text.stateOf(0), SpeechText::PartState::Ready);
        QCOMPARE(text.stateOf(1), SpeechText::PartState::Coming);
        text.finish();
        QCOMPARE(text.stateOf(0), SpeechText::PartState::Ready);
        QCOMPARE(text.stateOf(1), SpeechText::PartState::Ended);
    }

    // The worker asks whether the next part is there or the text has ended while the window
    // appends the last part and finishes: it may see the part or wait for it, never an end
    // without it.
    void theLastPartIsNeverMissed()
    {
        constexpr int kRounds = 20000;
        std::atomic<int> round{-1};
        std::atomic<int> missed{0};
        std::vector<std::shared_ptr<SpeechText>> texts(kRounds);
        for (auto &text : texts) {
            text = std::make_shared<SpeechText>();
            text->append(QStringLiteral("Part one. "));
        }
        std::thread reader([&] {
            for (int r = 0; r < kRounds; ++r) {
                while (round.load(std::memory_order_acquire) < r) {
                }
                SpeechText::PartState state;
                do {
                    state = texts[size_t(r)]->stateOf(1);
                } while (state == SpeechText::PartState::Coming);
                if (state == SpeechText::PartState::Ended)
                    ++missed;
            }
        });
        for (int r = 0; r < kRounds; ++r) {
            round.store(r, std::memory_order_release);
            texts[size_t(r)]->append(QStringLiteral("Part two."));
            texts[size_t(r)]->finish();
        }
        reader.join();
        QCOMPARE(missed.load(), 0);
    }

    // The engine corrects a text piece by piece as it speaks it. With the shipped list, that is
    // the text corrected as a whole: the entries that begin with a blank (" genre", " server"
    // …) match a word at the start of a piece, after a long sentence, and at the start of a
    // part, as they do within a sentence.
    void piecesAreCorrectedAsTheWhole()
    {
        ErrorRecord error;
        const auto list = PronunciationList::fromFile(
            QStringLiteral(PARLORA_SOURCE_DIR "/resources/language.dat"), error);
        QVERIFY(!error.failed() && !list->isEmpty());
        const QString longSentence = QStringLiteral(
            "Dieser Satz ist lang genug, um ein Stück für sich zu sein, denn er erzählt von "
            "allerlei Dingen, die niemand wissen muss, bis er die hundertsechzig Zeichen hinter "
            "sich gelassen hat. ");
        QVERIFY(longSentence.size() > 160);
        const QStringList words = {QStringLiteral("Genre"), QStringLiteral("Etage"),
                                   QStringLiteral("Orange"), QStringLiteral("Check"),
                                   QStringLiteral("Server")};
        const QString after = QStringLiteral(" ist hier. ");
        QString whole;
        QList<qsizetype> partEnds;
        for (const QString &word : words) {
            whole += longSentence + word + after;
            // Every other word starts a part of its own.
            if (partEnds.size() % 2 == 0)
                partEnds << whole.size() - after.size() - word.size();
            else
                partEnds << whole.size();
        }
        partEnds << whole.size();
        SpeechText text;
        qsizetype from = 0;
        for (const qsizetype end : partEnds) {
            text.append(whole.sliced(from, end - from));
            from = end;
        }
        text.finish();

        QString spoken;
        for (size_t part = 0; text.stateOf(part) == SpeechText::PartState::Ready; ++part) {
            PieceText piece;
            for (qsizetype at = 0;; at = piece.piece.end) {
                QVERIFY(PieceText::take(text, part, at, list.get(), piece));
                QVERIFY(!piece.correctionError.failed());
                spoken += piece.spoken();
                if (piece.piece.end >= piece.partLength)
                    break;
            }
        }
        const QString expected = list->correct(whole, error).text();
        for (const QString &respelled :
             {QStringLiteral(" schahnre"), QStringLiteral(" etahsche"),
              QStringLiteral(" orangsche"), QStringLiteral(" tscheck"), QStringLiteral(" ßörwer")})
            QVERIFY2(expected.contains(respelled), qPrintable(respelled));
        // The blanks before a piece are spoken with it too; blanks are not heard.
        QCOMPARE(spoken.simplified(), expected.simplified());
    }
};

QTEST_GUILESS_MAIN(TestSpeechText)
#include "tst_speechtext.moc"
