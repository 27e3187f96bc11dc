// A document handed to a speak's text a part at a time, each part noted in the speak's map.
#include "document/DocumentFile.h"
#include "engine/SpeechText.h"
#include "speaking/DocumentFeed.h"
#include "speaking/SpokenTextMap.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

namespace
{

// Numbered sentences on lines of their own, with an empty line now and then.
QString longDocument(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i) {
        text += QStringLiteral("Satz %1 steht auf einer eigenen Zeile.\n").arg(i);
        if (i % 5 == 4)
            text += u'\n';
    }
    return text;
}

} // namespace

class TestDocumentFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPartIsFoundWhereItStands();
    void goesOnWithoutItsMap();
};

// The first word of each part, looked up through the map, is the word at that place of the
// document: the line breaks of all parts before are counted once each.
void TestDocumentFeed::everyPartIsFoundWhereItStands()
{
    QTextDocument document;
    document.setPlainText(longDocument(30000));
    const QString plain = document.toPlainText();
    auto text = std::make_shared<SpeechText>();
    auto map = std::make_shared<SpokenTextMap>();
    DocumentFeed feed;
    feed.start(text, document, 0, plain.size(), map);
    QVERIFY(feed.running());
    QTRY_VERIFY(!feed.running());
    QVERIFY(text->complete());
    QCOMPARE(text->joined(), DocumentFile::text(document));
    QCOMPARE(map->size(), text->size());
    QVERIFY(text->partCount() > 2);

    static const QRegularExpression word(QStringLiteral("\\w+"));
    for (size_t i = 0; i < text->partCount(); ++i) {
        SpeechText::Part part;
        QVERIFY(text->part(i, part));
        const QRegularExpressionMatch first = word.match(part.text);
        QVERIFY(first.hasMatch());
        const qsizetype offset = part.offset + first.capturedStart();
        const QString before = text->joined().left(offset);
        const qsizetype position = offset - before.count(QStringLiteral("\r\n"));
        QCOMPARE(map->word(offset, plain.size()),
                 std::optional<DocumentSelection>({position, first.capturedLength()}));
        QCOMPARE(plain.mid(position, first.capturedLength()), first.captured());
    }
}

// The speak's map may go away while the document is still being taken (the speak ended):
// the text is taken all the same.
void TestDocumentFeed::goesOnWithoutItsMap()
{
    QTextDocument document;
    document.setPlainText(longDocument(30000));
    auto text = std::make_shared<SpeechText>();
    auto map = std::make_shared<SpokenTextMap>();
    DocumentFeed feed;
    feed.start(text, document, 0, document.characterCount() - 1, map);
    QVERIFY(feed.running());
    const qsizetype noted = map->size();
    map.reset();
    QTRY_VERIFY(!feed.running());
    QVERIFY(text->complete());
    QVERIFY(text->size() > noted);
    QCOMPARE(text->joined(), DocumentFile::text(document));
}

QTEST_GUILESS_MAIN(TestDocumentFeed)
#include "tst_documentfeed.moc"
