// Where sentences start, as speak-from-the-cursor and the sentence skip find them: in a text,
// and in a document through a stretch of it.
#include "engine/TextPieces.h"
#include "speaking/DocumentSentences.h"

#include <QTest>
#include <QTextDocument>

class TestSentences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sentencesOfAText_data();
    void sentencesOfAText();
    void sentencesOfADocument();
    void longSentenceStartsAtAWord();
};

void TestSentences::sentencesOfAText_data()
{
    // `at` is the character asked about; `next` -1 when the sentence is the last.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("next");
    const QString two = QStringLiteral("Hello there. World is here.");
    QTest::newRow("first sentence") << two << 3 << 0 << 13;
    QTest::newRow("second sentence") << two << 20 << 13 << -1;
    QTest::newRow("its first letter") << two << 13 << 13 << -1;
    QTest::newRow("blank after the mark belongs before") << two << 12 << 0 << 13;
    QTest::newRow("the end of the text") << two << int(two.size()) << 13 << -1;
    QTest::newRow("decimal point") << QStringLiteral("Version 3.5 is out. Yes.") << 10 << 0 << 20;
    QTest::newRow("closing quote")
        << QStringLiteral("He said \"Hi.\" Then he left.") << 20 << 14 << -1;
    QTest::newRow("question and exclamation")
        << QStringLiteral("Why? Because!  Now then.") << 17 << 15 << -1;
    QTest::newRow("empty line ends a heading")
        << QStringLiteral("Title\r\n\r\nBody text here.") << 12 << 9 << -1;
    QTest::newRow("heading") << QStringLiteral("Title\n\nBody text here.") << 2 << 0 << 7;
    QTest::newRow("wrapped line goes on")
        << QStringLiteral("A line that is\nwrapped goes on. Next.") << 18 << 0 << 32;
    QTest::newRow("no blank after an ideographic stop")
        << QStringLiteral("你好。世界。再见。") << 4 << 3 << 6;
    QTest::newRow("leading blanks") << QStringLiteral("  Hi. Yo.") << 0 << 0 << 6;
}

void TestSentences::sentencesOfAText()
{
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(int, start);
    QFETCH(int, next);
    QCOMPARE(TextPieces::sentenceStart(text, at), start);
    QCOMPARE(TextPieces::nextSentenceStart(text, at), next < 0 ? text.size() : next);
}

void TestSentences::sentencesOfADocument()
{
    // The text box's paragraphs are its lines; positions count a line break once.
    QTextDocument document;
    document.setPlainText(QStringLiteral("Title\n\nOne two. Three four.\nFive six."));
    QCOMPARE(DocumentSentences::start(document, 2), 0);
    QCOMPARE(DocumentSentences::next(document, 2), 7);
    QCOMPARE(DocumentSentences::start(document, 9), 7);
    QCOMPARE(DocumentSentences::next(document, 9), 16);
    // A single line break is a blank: the third sentence starts after the second's mark.
    QCOMPARE(DocumentSentences::next(document, 20), 28);
    QCOMPARE(DocumentSentences::next(document, 31), std::nullopt);
    QCOMPARE(DocumentSentences::previous(document, 16), 7);
    QCOMPARE(DocumentSentences::previous(document, 7), 0);
    QCOMPARE(DocumentSentences::previous(document, 0), 0);
    // Positions past the end are the end.
    QCOMPARE(DocumentSentences::start(document, 500), 28);
}

void TestSentences::longSentenceStartsAtAWord()
{
    // A sentence far longer than the stretch looked at starts at a word, not inside one.
    QString text = QStringLiteral("Short one. ");
    while (text.size() < 100000)
        text += QStringLiteral("word ");
    QTextDocument document;
    document.setPlainText(text);
    const qsizetype at = 90002;
    const qsizetype start = DocumentSentences::start(document, at);
    QVERIFY(start <= at && start > 11);
    QCOMPARE(text.mid(start, 5), QStringLiteral("word "));
    QCOMPARE(DocumentSentences::start(document, 12), 11);
}

QTEST_GUILESS_MAIN(TestSentences)
#include "tst_sentences.moc"
