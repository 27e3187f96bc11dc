/*
 * Checks a single-byte code page in both directions. Decoding turns each byte into exactly one
 * UTF-16 unit: bytes 0x80 to 0x9F mostly map to typographic characters, and the rows marked
 * unassigned keep their own number. Each of the 256 byte values decodes and encodes back
 * unchanged. encode replaces each character it cannot represent with '?', and canEncode then
 * reports false.
 */
#include "platform/CodePage.h"

#include <QTest>

class TestCodePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesSingleBytes_data();
    void decodesSingleBytes();
    void everyByteSurvivesTheRoundTrip();
    void encodesWhatItCan_data();
    void encodesWhatItCan();
};

void TestCodePage::decodesSingleBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("ascii") << 0x41 << 0x41;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("low double quote") << 0x84 << 0x201E;
    // Bytes with no character of their own decode to the code point with the same number, which
    // lets every byte survive the round trip.
    QTest::newRow("unassigned 0x81") << 0x81 << 0x81;
    QTest::newRow("unassigned 0x9D") << 0x9D << 0x9D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x178;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("u umlaut") << 0xFC << 0xFC;
    QTest::newRow("sharp s") << 0xDF << 0xDF;
}

void TestCodePage::decodesSingleBytes()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    // A single byte, 0x80 and above included, must give exactly one UTF-16 unit.
    const char c = static_cast<char>(byte);
    const QString text = CodePage::decode(QByteArrayView(&c, 1));
    QCOMPARE(text.size(), 1);
    QCOMPARE(int(text[0].unicode()), codePoint);
}

void TestCodePage::everyByteSurvivesTheRoundTrip()
{
    QByteArray all;
    // All 256 byte values go in, and encode must return exactly these bytes, so decode may neither
    // merge nor drop any of them.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = CodePage::decode(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(CodePage::canEncode(text));
    QCOMPARE(CodePage::encode(text), all);
}

void TestCodePage::encodesWhatItCan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("encodable");
    QTest::newRow("empty") << QString() << QByteArray() << true;
    // \x65 is the 'e' written as an escape, because in "\xDFe" the e would be read as another hex
    // digit.
    QTest::newRow("german") << QStringLiteral("Grüße €") << QByteArray("Gr\xFC\xDF\x65 \x80")
                            << true;
    QTest::newRow("crlf kept") << QStringLiteral("a\r\nb") << QByteArray("a\r\nb") << true;
    QTest::newRow("cyrillic") << QStringLiteral("aЖb") << QByteArray("a?b") << false;
    // The smiley is two UTF-16 units but one character, so it becomes one '?', not two.
    QTest::newRow("emoji is one character")
        << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QByteArray("x?y") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?") << false;
    // Longer texts go through the block-wise path: characters on both sides of block edges.
    const QString ascii(70, u'a');
    QTest::newRow("long ascii") << ascii << QByteArray(70, 'a') << true;
    QTest::newRow("long, umlaut after blocks")
        << ascii + QStringLiteral("ü") << QByteArray(70, 'a') + "\xFC" << true;
    QTest::newRow("long, cyrillic inside a block")
        << QString(40, u'a') + QStringLiteral("Ж") + QString(40, u'b')
        << QByteArray(40, 'a') + "?" + QByteArray(40, 'b') << false;
    // The surrogate pair sits at units 31 and 32 and must still give a single '?'.
    QTest::newRow("long, emoji across a block edge")
        << QString(31, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(40, u'b')
        << QByteArray(31, 'a') + "?" + QByteArray(40, 'b') << false;
    // The euro sign is the last unit, after 64 plain ones, and must still map to 0x80.
    QTest::newRow("long, euro sign last")
        << QString(64, u'x') + QStringLiteral("€") << QByteArray(64, 'x') + "\x80" << true;
}

void TestCodePage::encodesWhatItCan()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, encodable);
    QCOMPARE(CodePage::encode(text), bytes);
    QCOMPARE(CodePage::canEncode(text), encodable);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
