/*
 * Tests IniReader's two ways of reading INI text held as raw bytes: lookup finds one key's value
 * and gives a result without a value when the key is missing, and section lists the entries of a
 * section that pass a filter. Every lookup row is checked both ways, so the two must agree on
 * letter case, blanks, quotes, duplicates, encodings and line ends. A separate test puts very long
 * lines and binary bytes around the section.
 */
#include "platform/IniReader.h"

#include <QTest>

#include <algorithm>

// Each row looks up one key in INI text; `found` false means the caller's default applies.
class TestIniReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lookup_data();
    void lookup();
    void longLinesAndBinary();
};

void TestIniReader::lookup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    // Shared by the first five rows: CRLF line ends and a value with an ampersand, which comes
    // back as written.
    const QByteArray basic = "[language]\r\nmnuNew=&Neu\r\nlabel1=Tempo\r\n";
    QTest::newRow("plain") << basic << "language"
                           << "mnuNew" << true << "&Neu";
    QTest::newRow("section case-blind") << basic << "LANGUAGE"
                                        << "mnuNew" << true << "&Neu";
    QTest::newRow("key case-blind") << basic << "language"
                                    << "MNUNEW" << true << "&Neu";
    QTest::newRow("missing key") << basic << "language"
                                 << "mnuOpen" << false << "";
    QTest::newRow("missing section") << basic << "information"
                                     << "mnuNew" << false << "";
    QTest::newRow("key of another section") << QByteArray("[a]\nk=1\n[b]\nother=2\n") << "b"
                                            << "k" << false << "";
    QTest::newRow("LF line ends") << QByteArray("[s]\nk=v\n") << "s"
                                  << "k" << true << "v";
    QTest::newRow("no final line end") << QByteArray("[s]\r\nk=v") << "s"
                                       << "k" << true << "v";
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ s ]  \r\n  k  =  two words  \r\n") << "s"
        << "k" << true << "two words";
    QTest::newRow("tab around value") << QByteArray("[s]\nk=\tv\t\n") << "s"
                                      << "k" << true << "v";
    // Quotes are dropped only after trimming, so blanks inside them survive; only one outer pair
    // of matching quotes goes, and a mismatched pair or a lone quote stays.
    QTest::newRow("double quotes dropped") << QByteArray("[s]\nk=\" padded \"\n") << "s"
                                           << "k" << true << " padded ";
    QTest::newRow("single quotes dropped") << QByteArray("[s]\nk='x'\n") << "s"
                                           << "k" << true << "x";
    QTest::newRow("one pair only") << QByteArray("[s]\nk=\"\"x\"\"\n") << "s"
                                   << "k" << true << "\"x\"";
    QTest::newRow("unmatched quotes kept") << QByteArray("[s]\nk=\"x'\n") << "s"
                                           << "k" << true << "\"x'";
    QTest::newRow("lone quote kept") << QByteArray("[s]\nk=\"\n") << "s"
                                     << "k" << true << "\"";
    QTest::newRow("empty value") << QByteArray("[s]\nk=\n") << "s"
                                 << "k" << true << "";
    QTest::newRow("equals in value") << QByteArray("[s]\nk=a=b\n") << "s"
                                     << "k" << true << "a=b";
    QTest::newRow("comment line ignored") << QByteArray("[s]\n;k=commented\nk=real\n") << "s"
                                          << "k" << true << "real";
    // Among keys that match case-blind the first wins, and only the first section with a matching
    // name is searched: a later [S] holding k is never read.
    QTest::newRow("first key wins") << QByteArray("[s]\nk=1\nK=2\n") << "s"
                                    << "k" << true << "1";
    QTest::newRow("first section wins") << QByteArray("[s]\nother=0\n[S]\nk=2\n") << "s"
                                        << "k" << false << "";
    QTest::newRow("first section holds it") << QByteArray("[s]\nk=1\n[s]\nk=2\n") << "s"
                                            << "k" << true << "1";
    // A line without an equals sign is a key with an empty value, found rather than missing.
    QTest::newRow("key without equals") << QByteArray("[s]\nk\n") << "s"
                                        << "k" << true << "";
    // Bytes without a byte-order mark are read as windows-1252 in this row, while a UTF-8 or
    // UTF-16 mark switches the decoding.
    QTest::newRow("windows-1252 value") << QByteArray("[s]\nk=Gr\xFC\xDF\x65 \x80\n") << "s"
                                        << "k" << true << "Grüße €";
    QTest::newRow("utf-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[s]\nk=Gr\xC3\xBC\xC3\x9F\x65\n") << "s"
        << "k" << true << "Grüße";
    // The size 18 is needed because the UTF-16 literal holds zero bytes: 2 for the mark and 8 for
    // each of the two lines.
    QTest::newRow("utf-16 byte-order mark")
        << QByteArray("\xFF\xFE[\0s\0]\0\n\0k\0=\0\xFC\0\n\0", 18) << "s"
        << "k" << true << "ü";
    QTest::newRow("empty file") << QByteArray() << "s"
                                << "k" << false << "";
    // A section name whose bracket is never closed still opens section s.
    QTest::newRow("section never closed") << QByteArray("[s\nk=v\n") << "s"
                                          << "k" << true << "v";
    // A CR alone does not end a line, so this text is a single line and k is missing.
    QTest::newRow("CR only is no line end") << QByteArray("[s]\rk=v\r") << "s"
                                            << "k" << false << "";
}

void TestIniReader::lookup()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);

    const auto result = IniReader::lookup(content, section, key);
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(*result, value);

    // A whole section read at once gives what each look-up gives.
    const QList<IniReader::Entry> entries =
        IniReader::section(content, section, [](const QString &) { return true; });
    // The section call's filter accepts every key, so the list holds the whole section; find_if
    // takes the first entry matching the trimmed key case-blind, so with duplicate keys the list
    // must give the first one's value, as lookup does.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto &e) {
        return e.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0;
    });
    QCOMPARE(entry != entries.end(), found);
    if (found)
        QCOMPARE(entry->value, value);
}

void TestIniReader::longLinesAndBinary()
{
    // A 100000-byte value must come back whole, and the key on the following line must still be
    // found after it.
    const QByteArray longValue(100000, 'x');
    const QByteArray content = "[s]\r\nk=" + longValue + "\r\nnext=1";
    QCOMPARE(IniReader::lookup(content, u"s", u"k")->size(), longValue.size());
    QCOMPARE(*IniReader::lookup(content, u"s", u"next"), QStringLiteral("1"));

    // 4096 bytes, each computed from its index and starting with a zero byte, come before the
    // section, which must still be found after them.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 256);
    binary += "\n[s]\nk=after\n";
    QCOMPARE(*IniReader::lookup(binary, u"s", u"k"), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestIniReader)
#include "tst_inireader.moc"
