// The manual shipped with the program: its troubleshooting page lists exactly the error
// numbers the program can report, in every language, and the build made what shareware.ini
// names.
#include "errors/ErrorNumbers.h"
#include "help/HelpLinks.h"
#include "i18n/TextLookup.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace
{
// Gives an empty string when the file cannot be opened, so a missing page shows up as an empty
// list in the comparisons.
QString ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Collects capture group 1 of each match as a number; a number found twice counts once.
QSet<qint32> Numbers(const QString &text, const QRegularExpression &pattern)
{
    QSet<qint32> numbers;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        numbers.insert(match.captured(1).toInt());
    return numbers;
}

// Every number of the one table of error numbers, read from its source.
QSet<qint32> TableNumbers()
{
    // Matches declarations such as "constexpr qint32 Name = -3;" and captures -3; a constant
    // written any other way is not counted, which tableIsRead guards against.
    return Numbers(
        ReadAll(QStringLiteral(PARLORA_SOURCE_DIR "/src/base/errors/ErrorNumbers.h")),
        QRegularExpression(QStringLiteral("constexpr\\s+qint32\\s+\\w+\\s*=\\s*(-?\\d+)\\s*;")));
}

// Sorted and joined with blanks, so a failing QCOMPARE shows both lists readably: {7, -1, 0} gives
// "-1 0 7".
QString Sorted(const QSet<qint32> &numbers)
{
    QList<qint32> list(numbers.begin(), numbers.end());
    std::sort(list.begin(), list.end());
    QStringList texts;
    for (qint32 n : list)
        texts << QString::number(n);
    return texts.join(u' ');
}

const QString kManualSources = QStringLiteral(PARLORA_SOURCE_DIR "/docs/manual");
} // namespace

class TestManual : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void tableIsRead()
    {
        const QSet<qint32> table = TableNumbers();
        // The table's names, checked where the code uses them.
        QVERIFY(table.contains(ErrorNumber::None));
        QVERIFY(table.contains(ErrorNumber::FileNotFound));
        QVERIFY(table.contains(ErrorNumber::VoiceNotLoaded));
        // At least ten numbers, so a pattern that stopped matching most of the header fails here.
        QVERIFY(table.size() >= 10);
    }

    void troubleshootingPageListsEveryNumber_data()
    {
        QTest::addColumn<QString>("language");
        // One row per folder below docs/manual, so a new language is checked without changing the
        // test.
        const QStringList languages =
            QDir(kManualSources).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(languages.contains(QStringLiteral("deutsch")));
        QVERIFY(languages.contains(QStringLiteral("english")));
        for (const QString &language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void troubleshootingPageListsEveryNumber()
    {
        QFETCH(QString, language);
        const QSet<qint32> table = TableNumbers();
        const QString source = ReadAll(kManualSources + u'/' + language + "/errors.md");
        // Matches headings such as "## Cause {#error-12}" that end their line; MultilineOption
        // lets ^ and $ match at every line.
        const QSet<qint32> written =
            Numbers(source, QRegularExpression(QStringLiteral("^##.*\\{#error-(-?\\d+)\\}\\s*$"),
                                               QRegularExpression::MultilineOption));
        QCOMPARE(Sorted(written), Sorted(table));
        // Each number's section says what to do.
        const QStringList sections = source.split(QStringLiteral("\n## "));
        for (const QString &section : sections.mid(1))
            QVERIFY2(section.count(u'\n') >= 4, qPrintable(section.left(60)));

        // The page the program shows carries an anchor for each, and one for the rest.
        TextLookup texts(env.folder());
        texts.SetCurrentLanguage(language);
        const QString page = HelpLinks::TroubleshootingPage(texts);
        // The page is looked up in the test environment's program folder, under
        // manual/<language>/errors.html.
        QCOMPARE(page, env.programFolder() + "/manual/" + language + "/errors.html");
        const QString html = ReadAll(page);
        const QSet<qint32> anchors =
            Numbers(html, QRegularExpression(QStringLiteral("<a name=\"error-(-?\\d+)\"")));
        QCOMPARE(Sorted(anchors), Sorted(table));
        QVERIFY(html.contains(QStringLiteral("<a name=\"error-other\"")));
        // No "{#" left means every heading id was turned into an anchor.
        QVERIFY(!html.contains(QStringLiteral("{#")));
    }

    void languagesHaveTheSameChapters()
    {
        const QStringList german =
            QDir(kManualSources + QStringLiteral("/deutsch")).entryList({"*.md"}, QDir::Files);
        const QStringList english =
            QDir(kManualSources + QStringLiteral("/english")).entryList({"*.md"}, QDir::Files);
        // Both folders must list the same .md names, at least ten of them.
        QVERIFY(german.size() >= 10);
        QCOMPARE(german, english);
    }

    // Every manual shareware.ini names was built into the program folder as a PDF.
    void manualsNamedByTheSharewareFileExist_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("deutsch") << "deutsch";
        QTest::newRow("english") << "english";
    }
    void manualsNamedByTheSharewareFileExist()
    {
        QFETCH(QString, language);
        // Built on the build's runtime folder, not on the test environment, so it checks what the
        // build produced.
        TextLookup texts(ProgramFolder(QStringLiteral(PARLORA_RUNTIME_DIR)));
        texts.SetCurrentLanguage(language);
        const QString path = HelpLinks::ManualPath(texts);
        QFile pdf(path);
        QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The negative lookahead counts page objects but not the /Pages node; fromLatin1 keeps one
        // character per byte.
        const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        QVERIFY(QString::fromLatin1(bytes).count(page) >= 10);
        // Only the English manual's file name ends with Manual.pdf.
        QCOMPARE(path.endsWith(QStringLiteral("Manual.pdf")), language == u"english");
    }
};

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
