// The voice catalogue without a window: the sex filter, names, ranges and language names.
#include "FakeSpeechControl.h"
#include "speaking/VoiceCatalogue.h"
#include "TestEnvironment.h"
#include "text/LanguageNames.h"

#include <QTest>

using Range = VoiceCatalogue::SliderRange;
// Registers the optional range with Qt's meta-type system, so it can serve as a QTest column and
// be read with QFETCH.
Q_DECLARE_METATYPE(std::optional<VoiceCatalogue::SliderRange>)

class TestVoiceCatalogue : public QObject
{
    Q_OBJECT
    TestEnvironment env;

private Q_SLOTS:
    void initTestCase()
    {
        // Writes the German language list that LanguageName and LanguageNameOfTag read when given
        // "deutsch". The literal is split after \xdf because a hex escape would otherwise swallow
        // the following "b", which is a hex digit. That byte is ß in Windows-1252, as the expected
        // "Großbritannien" shows.
        env.writeFile(QStringLiteral("resources/language_id.deutsch.dat"),
                      "1031,\"Deutsch\"\r\n1033,\"Englisch\"\r\n"
                      "2057,\"Englisch (Gro\xdf"
                      "britannien)\"\r\n"); // Windows-1252, as shipped
    }

    void namesByFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("names");
        // The default fake control lists Anna, Bernd, Clara and David, and the filter keeps that
        // order.
        QTest::newRow("all") << int(VoiceCatalogue::AllVoices)
                             << QStringList{"Anna", "Bernd", "Clara", "David"};
        QTest::newRow("male") << int(VoiceCatalogue::MaleVoices) << QStringList{"Bernd", "David"};
        QTest::newRow("female") << int(VoiceCatalogue::FemaleVoices)
                                << QStringList{"Anna", "Clara"};
        // An int that matches none of the three filters gives an empty list, not all voices.
        QTest::newRow("no such filter") << 3 << QStringList{};
    }
    void namesByFilter()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, names);
        FakeSpeechControl voice;
        VoiceCatalogue voices(voice, env.folder(), QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(voices.Names(filter), names);
    }

    // As the engine lists them: by its file names, not by what the list shows.
    void voicesOfTheLocaleComeFirst_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("names");
        const QString af = QStringLiteral("Afrikaans male");
        const QString cv = QStringLiteral("Chuvash male");
        const QString us = QStringLiteral("English (America) male");
        const QString gb = QStringLiteral("English (Great Britain) male");
        const QString deF = QStringLiteral("German female");
        const QString deM = QStringLiteral("German male");
        const QString cy = QStringLiteral("Welsh male");
        // Voices in the locale's language come first, then the rest by name. Within English the
        // locale's own region leads, and the C locale behaves like American English. A language
        // with no voices leaves plain name order, and German in Austria still puts the German
        // voices first although none of them is Austrian.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << int(VoiceCatalogue::AllVoices)
                                << QStringList{deF, deM, af, cv, us, gb, cy};
        QTest::newRow("German in Austria, male voices")
            << QLocale(QLocale::German, QLocale::Austria) << int(VoiceCatalogue::MaleVoices)
            << QStringList{deM, af, cv, us, gb, cy};
        QTest::newRow("American English")
            << QLocale(QLocale::English, QLocale::UnitedStates) << int(VoiceCatalogue::AllVoices)
            << QStringList{us, gb, af, cv, deF, deM, cy};
        QTest::newRow("British English")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << int(VoiceCatalogue::AllVoices)
            << QStringList{gb, us, af, cv, deF, deM, cy};
        QTest::newRow("the C locale") << QLocale::c() << int(VoiceCatalogue::AllVoices)
                                      << QStringList{us, gb, af, cv, deF, deM, cy};
        QTest::newRow("a language without voices")
            << QLocale(QLocale::Japanese, QLocale::Japan) << int(VoiceCatalogue::AllVoices)
            << QStringList{af, cv, us, gb, deF, deM, cy};
    }
    void voicesOfTheLocaleComeFirst()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, filter);
        QFETCH(QStringList, names);
        // Each voice has a name, a sex (2 male, 1 female, as the filter rows show) and a language
        // id. The list is not in name order, so any ordering comes from the catalogue.
        FakeSpeechControl voice({{QStringLiteral("Afrikaans male"), 2, 1078},
                                 {QStringLiteral("Chuvash male"), 2, 4096},
                                 {QStringLiteral("Welsh male"), 2, 1106},
                                 {QStringLiteral("English (Great Britain) male"), 2, 2057},
                                 {QStringLiteral("German male"), 2, 1031},
                                 {QStringLiteral("English (America) male"), 2, 1033},
                                 {QStringLiteral("German female"), 1, 1031}});
        VoiceCatalogue voices(voice, env.folder(), locale);
        QCOMPARE(voices.Names(filter), names);
    }

    // Voice indices start at 1, and 0 means no match. GetVoiceIndex compares names with case, and
    // for a name that appears twice it returns the later index; IsMale uses the same numbering.
    void indexIsTheLastOfThatName()
    {
        FakeSpeechControl voice({{QStringLiteral("Twin"), 2},
                                 {QStringLiteral("Solo"), 1},
                                 {QStringLiteral("Twin"), 1}});
        VoiceCatalogue voices(voice, env.folder());
        QCOMPARE(voices.GetVoiceIndex(QStringLiteral("Twin")), 3);
        QCOMPARE(voices.GetVoiceIndex(QStringLiteral("Solo")), 2);
        QCOMPARE(voices.GetVoiceIndex(QStringLiteral("solo")), 0);
        QVERIFY(!voices.IsMale(3));
        QVERIFY(voices.IsMale(1));
    }

    void rangesOfTheCurrentVoice_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<std::optional<Range>>("speed");
        QTest::addColumn<std::optional<Range>>("pitch");
        // Each Range holds three numbers as the fake control reports them for Anna (voice 1) and
        // Bernd (voice 2).
        QTest::newRow("Anna") << 1 << "" << std::optional(Range{100, 301, 150})
                              << std::optional(Range{-1, 99, 50});
        QTest::newRow("Bernd") << 2 << "" << std::optional(Range{80, 450, 175})
                               << std::optional(Range{9, 80, 40});
        // A failing MaxSpeed read empties only the speed range; the pitch range is still reported.
        QTest::newRow("speed unreadable")
            << 2 << "MaxSpeed" << std::optional<Range>() << std::optional(Range{9, 80, 40});
    }
    void rangesOfTheCurrentVoice()
    {
        QFETCH(int, current);
        QFETCH(QString, failing);
        QFETCH(std::optional<Range>, speed);
        QFETCH(std::optional<Range>, pitch);
        FakeSpeechControl voice;
        voice.SetCurrentVoice(current);
        if (!failing.isEmpty())
            voice.failOn(failing);
        VoiceCatalogue voices(voice, env.folder());
        QCOMPARE(voices.SpeedRange(), speed);
        QCOMPARE(voices.PitchRange(), pitch);
        // Every row expects a volume range.
        QCOMPARE(voices.VolumeRange().has_value(), true);
    }

    void languageNames()
    {
        FakeSpeechControl voice;
        VoiceCatalogue voices(voice, env.folder());
        // Anna's and Clara's languages are looked up in the list that initTestCase wrote.
        QCOMPARE(voices.LanguageName(QStringLiteral("Anna"), QStringLiteral("deutsch")),
                 std::optional<QString>(QStringLiteral("Deutsch")));
        QCOMPARE(voices.LanguageName(QStringLiteral("Clara"), QStringLiteral("deutsch")),
                 std::optional<QString>(QStringLiteral("Englisch")));
        // No list for the language, or a voice the control does not know.
        QCOMPARE(voices.LanguageName(QStringLiteral("Anna"), QStringLiteral("klingonisch")),
                 std::nullopt);
        // When the control cannot report a voice's language, no name is given.
        voice.failOn(QStringLiteral("VoiceLanguage"));
        QCOMPARE(voices.LanguageName(QStringLiteral("Anna"), QStringLiteral("deutsch")),
                 std::nullopt);
    }

    // A book's language as the status bar names it.
    void languageOfATag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        // A tag with a region matches in either separator or letter case. A tag without a listed
        // region falls back to the language's plain entry, and an unlisted language returns the
        // tag unchanged.
        QTest::newRow("region") << "en-GB" << QStringLiteral("Englisch (Großbritannien)");
        QTest::newRow("underscore") << "en_gb" << QStringLiteral("Englisch (Großbritannien)");
        QTest::newRow("no region, no country") << "en" << QStringLiteral("Englisch");
        QTest::newRow("region unknown") << "de-CH" << QStringLiteral("Deutsch");
        QTest::newRow("not listed") << "tlh" << QStringLiteral("tlh");
    }
    void languageOfATag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QCOMPARE(LanguageNameOfTag(env.folder(), QStringLiteral("deutsch"), tag), name);
    }
};

QTEST_GUILESS_MAIN(TestVoiceCatalogue)
#include "tst_voicecatalogue.moc"
