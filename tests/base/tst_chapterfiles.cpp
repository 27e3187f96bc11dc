// A book cut into one file per chapter: where the cuts fall and what the files are called.
#include "books/ChapterFiles.h"

#include <QTest>

class TestChapterFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stretches_data();
    void stretches();
    void fileNames_data();
    void fileNames();
};

void TestChapterFiles::stretches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Chapter>>("chapters");
    QTest::addColumn<QStringList>("files"); // "title|text" of each

    // Offsets into the text: "Front.\n\n" is 8 characters, so "One" starts at 8; "One\n\nBody
    // one.\n\n" adds 16 more, so "Two" starts at 24.
    const QString text = QStringLiteral("Front.\n\nOne\n\nBody one.\n\nTwo\n\nBody two.");
    const Chapter one{QStringLiteral("One"), 8};
    const Chapter two{QStringLiteral("Two"), 24};
    // The text before the first chapter becomes its own stretch with an empty title.
    QTest::newRow("front matter apart")
        << text << QList<Chapter>{one, two}
        << QStringList{"|Front.\n\n", "One|One\n\nBody one.\n\n", "Two|Two\n\nBody two."};
    QTest::newRow("no chapters") << text << QList<Chapter>() << QStringList{"|" + text};
    // The two line breaks before position 2 hold nothing else, so they join the first chapter
    // instead of forming an untitled stretch.
    QTest::newRow("blank front matter")
        << QStringLiteral("\n\nOne") << QList<Chapter>{{QStringLiteral("One"), 2}}
        << QStringList{"One|\n\nOne"};
    // Two chapters start at 8, and the test expects one stretch there, titled by the earlier
    // entry, with no empty stretch for the other.
    QTest::newRow("part title right before its chapter")
        << text << QList<Chapter>{{QStringLiteral("Part"), 8}, one, {QStringLiteral("Two"), 24, 2}}
        << QStringList{"|Front.\n\n", "Part|One\n\nBody one.\n\n", "Two|Two\n\nBody two."};
    // A chapter at 99 in a three-character text yields no stretch, so the whole text stays
    // untitled.
    QTest::newRow("positions beyond the text")
        << QStringLiteral("abc") << QList<Chapter>{{QStringLiteral("Late"), 99}}
        << QStringList{"|abc"};
}

void TestChapterFiles::stretches()
{
    QFETCH(QString, text);
    QFETCH(QList<Chapter>, chapters);
    QFETCH(QStringList, files);
    QStringList got;
    // Each stretch covers [start, end) and is written as its title, a bar and the text it covers.
    for (const ChapterStretch &stretch : ChapterStretches(text, chapters))
        got << stretch.title + u'|' + text.mid(stretch.start, stretch.end - stretch.start);
    QCOMPARE(got, files);
}

void TestChapterFiles::fileNames_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    // The number is padded to three digits; 1000 keeps all four.
    QTest::newRow("plain") << "book.mp3" << 2 << "Chapter Two"
                           << "book-002 Chapter Two.mp3";
    // Without a title there is no space before the extension, and the output's folder is kept.
    QTest::newRow("no title") << "out/book.wav" << 12 << ""
                              << "out/book-012.wav";
    QTest::newRow("no extension") << "book" << 1000 << "x"
                                  << "book-1000 x";
    // Each run of unsafe characters becomes one underscore, so the quote, ? and * after C give a
    // single one, and the tab becomes a space.
    QTest::newRow("unsafe") << "b.ogg" << 1 << "A/B: \"C\"?*\t<D>|$`"
                            << "b-001 A_B_ _C_ _D_.ogg";
    // Leading dots, slashes and dashes are stripped, which leaves only rf.
    QTest::newRow("leading dots and dashes") << "b.ogg" << 1 << "../-rf"
                                             << "b-001 rf.ogg";
    // Titles longer than 60 characters are cut to 60.
    QTest::newRow("long") << "b.ogg" << 1 << QString(100, u'w')
                          << "b-001 " + QString(60, u'w') + ".ogg";
    QTest::newRow("letters kept") << "b.ogg" << 3 << "Глава третья — Über"
                                  << "b-003 Глава третья — Über.ogg";
}

void TestChapterFiles::fileNames()
{
    QFETCH(QString, output);
    QFETCH(int, number);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(ChapterFileName(output, number, title), name);
}

QTEST_MAIN(TestChapterFiles)
#include "tst_chapterfiles.moc"
