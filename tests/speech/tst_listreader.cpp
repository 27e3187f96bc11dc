/*
 * Checks a reader of comma-separated list files and the language-name lookup built on it. Each
 * case gives ListReader bytes, or a path through fromFile, and reads with readField or readRecord
 * until atEnd or the first failure. It then compares the field texts, their number flag and the
 * ErrorRecord the reader keeps. The rows cover separators, blanks, quoting, Windows-1252 text,
 * number forms, binary and oversized input, and unreadable files. LookUpLanguageName runs over
 * fixture files copied into the test environment, with an ErrorRecord preset so that an untouched
 * description shows no error was set.
 */
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include "text/LanguageNames.h"
#include "text/ListReader.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace
{

// Every field up to the end or the first failure.
QStringList readAll(ListReader &reader)
{
    // atEnd is checked first, so empty input gives an empty list without a read. A failed read
    // leaves its field out, which is why the unclosed-quote row expects only "a".
    QStringList fields;
    ListField field;
    while (!reader.atEnd() && reader.readField(field))
        fields << field.text;
    return fields;
}

} // namespace

class TestListReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data();
    void fields();
    void numberForms_data();
    void numberForms();
    void failureStopsReading();
    void recordCutOffByEnd();
    void unreadableFiles();
    void languageName_data();
    void languageName();

private:
    // Holds the resources folder that the missing, folder, pipe and fixture files are made in.
    TestEnvironment m_env;
};

void TestListReader::fields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("error");

    // Quoted and 100,000 characters long, it shows that a field this size is read whole.
    const QByteArray longName(100000, 'x');

    QTest::newRow("comma and line end separate alike")
        << QByteArray("a,b\r\nc,d\r\n") << QStringList{"a", "b", "c", "d"} << 0;
    QTest::newRow("LF and CR end lines too")
        << QByteArray("a,b\nc,d\re,f") << QStringList{"a", "b", "c", "d", "e", "f"} << 0;
    QTest::newRow("blanks around unquoted fields")
        << QByteArray("  a b  ,\tc \r\n") << QStringList{"a b", "c"} << 0;
    QTest::newRow("quotes keep commas and blanks")
        << QByteArray("\" a, b \",c") << QStringList{" a, b ", "c"} << 0;
    QTest::newRow("blanks after a closing quote")
        << QByteArray("\"a\"  ,\"b\" \t\r\n") << QStringList{"a", "b"} << 0;
    // Lines holding only blanks yield no record, so the expected list holds just the four letters.
    QTest::newRow("blank lines between records")
        << QByteArray("\r\na,b\r\n\r\n   \r\nc,d\r\n\r\n") << QStringList{"a", "b", "c", "d"} << 0;
    // The trailing comma makes an empty field before the line end, giving a, empty, b, c.
    QTest::newRow("comma before a line end ends an empty field")
        << QByteArray("a,\r\nb,c") << QStringList{"a", "", "b", "c"} << 0;
    QTest::newRow("empty quoted field") << QByteArray("\"\",x") << QStringList{"", "x"} << 0;
    // The expected é, € and œ show that bytes above 0x7F are taken as Windows-1252.
    QTest::newRow("Windows-1252") << QByteArray("caf\xe9,\x80\x9c")
                                  << QStringList{u"caf\u00e9"_qs, u"\u20ac\u0153"_qs} << 0;
    QTest::newRow("100,000-character field")
        << QByteArray("\"" + longName + "\",next") << QStringList{longName, "next"} << 0;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << 0;
    QTest::newRow("only line ends") << QByteArray("\r\n \r\n\n") << QStringList{} << 0;
    // The quote opened in the second field reaches a line end, so reading fails with
    // BadFileFormat. The field a before it is kept; the quoted field and everything after it are
    // not.
    QTest::newRow("unclosed quote stops at its line")
        << QByteArray("a,\"b\r\nc\",d") << QStringList{"a"} << ErrorNumber::BadFileFormat;
    QTest::newRow("text after a closing quote")
        << QByteArray("a,\"b\"c,d") << QStringList{"a"} << ErrorNumber::BadFileFormat;
    // The length 8 keeps the NUL byte and the d after it. The expected list is empty, so binary
    // content is refused before even the first field is given.
    QTest::newRow("binary") << QByteArray("a,b\r\nc\0d", 8) << QStringList{}
                            << ErrorNumber::BadFileFormat;
}

void TestListReader::fields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QFETCH(int, error);

    // The name given here starts error descriptions, as failureStopsReading checks.
    ListReader reader(bytes, QStringLiteral("list.dat"));
    QCOMPARE(readAll(reader), fields);
    // Number stays 0 for the rows read to their end without failure.
    QCOMPARE(reader.error().Number, error);
}

void TestListReader::numberForms_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");

    // An unquoted decimal field comes back flagged as a number, its text rewritten without a plus
    // sign, leading zeros or trailing fraction zeros. For example, -0 becomes 0 and -.250 becomes
    // -0.25.
    QTest::newRow("leading zeros") << QByteArray("007") << "7" << true;
    QTest::newRow("plus sign") << QByteArray("+5") << "5" << true;
    QTest::newRow("zero") << QByteArray("000") << "0" << true;
    QTest::newRow("minus zero") << QByteArray("-0") << "0" << true;
    QTest::newRow("negative") << QByteArray("-012") << "-12" << true;
    QTest::newRow("fraction zeros") << QByteArray("1.50") << "1.5" << true;
    QTest::newRow("whole fraction") << QByteArray("2.00") << "2" << true;
    QTest::newRow("no integer part") << QByteArray("-.250") << "-0.25" << true;
    QTest::newRow("trailing point") << QByteArray("3.") << "3" << true;
    // Thirty digits fit no 64-bit integer, yet the expected text keeps every digit after the
    // zeros.
    QTest::newRow("longer than any integer type") << QByteArray("000123456789012345678901234567890")
                                                  << "123456789012345678901234567890" << true;
    // Any other form keeps its text as read. A quoted field is not taken as a number, so "007"
    // stays 007.
    QTest::newRow("letters") << QByteArray("12a") << "12a" << false;
    QTest::newRow("exponent") << QByteArray("1e3") << "1e3" << false;
    QTest::newRow("lone sign") << QByteArray("-") << "-" << false;
    QTest::newRow("lone point") << QByteArray(".") << "." << false;
    QTest::newRow("inner blank") << QByteArray("1 2") << "1 2" << false;
    QTest::newRow("quoted keeps its form") << QByteArray("\"007\"") << "007" << false;
}

void TestListReader::numberForms()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QFETCH(bool, number);

    // The appended ",x" puts a comma after the field, so the case reads one field ended by a
    // separator rather than by the end of the input.
    ListReader reader(field + ",x", QStringLiteral("list.dat"));
    ListField read;
    QVERIFY(reader.readField(read));
    QCOMPARE(read.text, text);
    QCOMPARE(read.number, number);
}

void TestListReader::failureStopsReading()
{
    ListReader reader("a,b\r\n\"c,d\r\ne,f\r\n", QStringLiteral("list.dat"));
    ListField fields[2];
    QVERIFY(reader.readRecord(fields, 2));
    QVERIFY(!reader.readRecord(fields, 2));
    const ErrorRecord first = reader.error();
    QCOMPARE(first.Number, ErrorNumber::BadFileFormat);
    QVERIFY2(first.Description.startsWith(QStringLiteral("list.dat, line 2:")),
             qPrintable(first.Description));

    // The records after the failure are never reached.
    QVERIFY(!reader.atEnd());
    // The call fails again with the same description instead of reading e,f, since the reader
    // keeps its first error.
    QVERIFY(!reader.readRecord(fields, 2));
    QCOMPARE(reader.error().Description, first.Description);
}

void TestListReader::recordCutOffByEnd()
{
    // Only c stands before the blank lines and the end. Asking for two fields therefore fails with
    // PastEnd, and atEnd is still false after the first record because blanks and line ends
    // remain.
    ListReader reader("a,b\r\nc  \r\n\r\n", QStringLiteral("list.dat"));
    ListField fields[2];
    QVERIFY(reader.readRecord(fields, 2));
    QVERIFY(!reader.atEnd());
    QVERIFY(!reader.readRecord(fields, 2));
    QCOMPARE(reader.error().Number, ErrorNumber::PastEnd);
}

void TestListReader::unreadableFiles()
{
    ListField field;
    // fromFile does not fail on a missing path; FileNotFound shows up at the first read.
    ListReader missing = ListReader::fromFile(m_env.resourcesFolder() + "/nothing.dat");
    QVERIFY(!missing.readField(field));
    QCOMPARE(missing.error().Number, ErrorNumber::FileNotFound);

    // A directory named like a list file is refused as FileAccess.
    QDir(m_env.resourcesFolder()).mkdir(QStringLiteral("folder.dat"));
    ListReader folder = ListReader::fromFile(m_env.resourcesFolder() + "/folder.dat");
    QVERIFY(!folder.readField(field));
    QCOMPARE(folder.error().Number, ErrorNumber::FileAccess);

    // A named pipe nobody writes into: refused, not waited for.
    const QString pipe = SpecialFiles::MakeFifo(m_env.resourcesFolder() + "/pipe.dat");
    std::optional<ListReader> piped;
    QVERIFY(SpecialFiles::ReturnsWithoutAWriter(pipe, [&] { piped = ListReader::fromFile(pipe); }));
    QVERIFY(!piped->readField(field));
    QCOMPARE(piped->error().Number, ErrorNumber::FileAccess);

    // One byte over MaxBytes gives FileAccess, the same number as the unreadable files above.
    ListReader tooLarge(QByteArray(ListReader::MaxBytes + 1, 'a'), QStringLiteral("big.dat"));
    QVERIFY(!tooLarge.readField(field));
    QCOMPARE(tooLarge.error().Number, ErrorNumber::FileAccess);
}

void TestListReader::languageName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("code");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<int>("error");

    const std::optional<QString> none;
    using S = std::optional<QString>;
    // Each row names a fixture language_id.<language>.dat and a code. name is the expected result,
    // none where nothing is found.
    QTest::newRow("blanks around fields") << "forms" << 1031 << S(u"Deutsch"_qs) << 0;
    QTest::newRow("quoted name with a comma") << "forms" << 1033 << S(u"Englisch, USA"_qs) << 0;
    QTest::newRow("code with a plus sign, Windows-1252 name")
        << "forms" << 1036 << S(u"Franz\u00f6sisch"_qs) << 0;
    QTest::newRow("quoted code") << "forms" << 2057 << S(u"Englisch (GB)"_qs) << 0;
    QTest::newRow("negative code") << "forms" << -5 << S(u"Minus"_qs) << 0;
    QTest::newRow("no record for the code") << "forms" << 4096 << none << 0;
    QTest::newRow("missing file") << "missing" << 1031 << none << ErrorNumber::FileNotFound;
    QTest::newRow("empty file") << "empty" << 1031 << none << 0;
    // The badcode rows show a lookup stops at the first record it cannot read. A code before it is
    // found with no error; one after it ends with TypeMismatch.
    QTest::newRow("before an unreadable record") << "badcode" << 1031 << S(u"Deutsch"_qs) << 0;
    QTest::newRow("after an unreadable record")
        << "badcode" << 1036 << none << ErrorNumber::TypeMismatch;
    QTest::newRow("after a code beyond 32 bits")
        << "overflow" << 1036 << none << ErrorNumber::TypeMismatch;
    QTest::newRow("after an unclosed quote")
        << "unbalanced" << 1036 << none << ErrorNumber::BadFileFormat;
    // A final record with one field ends the lookup with PastEnd instead of a name.
    QTest::newRow("last record with one field")
        << "onefield" << 1036 << none << ErrorNumber::PastEnd;
    QTest::newRow("binary") << "binary" << 1031 << none << ErrorNumber::BadFileFormat;
    QTest::newRow("after 100,000-character lines")
        << "longline" << 1036 << S(u"Franz\u00f6sisch"_qs) << 0;
}

void TestListReader::languageName()
{
    QFETCH(QString, language);
    QFETCH(int, code);
    QFETCH(std::optional<QString>, name);
    QFETCH(int, error);

    const QString file = "language_id." + language + ".dat";
    // The missing row gets no fixture, so its file does not exist and the lookup reports
    // FileNotFound.
    if (language != u"missing")
        m_env.writeFile("resources/" + file, Fixture("lists/" + file));

    ErrorRecord record;
    // Number 0 and a marker text go in first. A lookup that sets no error leaves the marker, while
    // a failing one writes a description starting with the file's name.
    record.set(0, QStringLiteral("untouched"));
    QCOMPARE(LookUpLanguageName(m_env.folder(), language, code, record), name);
    QCOMPARE(record.Number, error);
    if (error == 0)
        QCOMPARE(record.Description, QStringLiteral("untouched"));
    else
        QVERIFY2(record.Description.startsWith(file), qPrintable(record.Description));
}

QTEST_GUILESS_MAIN(TestListReader)
#include "tst_listreader.moc"
