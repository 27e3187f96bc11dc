// The main window's stored control states: read as 16-bit whole numbers and checked.
#include "settings/ControlStates.h"
#include "settings/MemorySettings.h"

#include <QTest>

class TestControlStates : public QObject
{
    Q_OBJECT
    MemorySettings settings;

private Q_SLOTS:
    // init runs before every row, so each row starts from empty settings and "not stored" really
    // finds nothing.
    void init() { settings.deleteAll(); }

    void checkBoxState_data()
    {
        QTest::addColumn<QString>("stored"); // null: not stored
        QTest::addColumn<int>("expected");   // 0, 1, or the error number
        QTest::newRow("not stored") << QString() << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("blanks around") << " 1 " << 1;
        // Whole numbers other than 0 and 1 are refused with 380. Text that is not a number gets
        // 13, and a value past the signed 16-bit maximum of 32767 gets 6.
        QTest::newRow("2") << "2" << 380;
        QTest::newRow("-1") << "-1" << 380;
        QTest::newRow("a word") << "ja" << 13;
        QTest::newRow("empty") << "" << 13;
        QTest::newRow("past 16 bits") << "32768" << 6;
    }
    void checkBoxState()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (!stored.isNull())
            settings.write("controls", "chkDoSelText", stored);
        ControlStates states(settings);
        const std::optional<bool> checked = states.check(SettingKeys::DoSelText);
        // An expected value above 1 is an error number: no value comes back, and the error carries
        // a description.
        if (expected > 1) {
            QVERIFY(!checked);
            QCOMPARE(states.error().Number, expected);
            QVERIFY(!states.error().Description.isEmpty());
        } else {
            QCOMPARE(checked, std::optional<bool>(expected == 1));
            QVERIFY(!states.error().failed());
        }
    }

    void listIndex_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index"); // -99: refused
        QTest::addColumn<int>("error");
        QTest::newRow("first") << "0" << 3 << 0 << 0;
        QTest::newRow("last") << "2" << 3 << 2 << 0;
        // Valid indexes run from -1 (none selected) to count - 1, so with count 3 that is -1 to 2.
        QTest::newRow("none selected") << "-1" << 3 << -1 << 0;
        QTest::newRow("past the end") << "3" << 3 << -99 << 380;
        QTest::newRow("below none") << "-2" << 3 << -99 << 380;
        // An empty list still accepts 0, but 1 is past it.
        QTest::newRow("first of an empty list") << "0" << 0 << 0 << 0;
        QTest::newRow("second of an empty list") << "1" << 0 << -99 << 380;
        // -32768 fits in 16 bits but fails the range check with 380; -32769 does not fit, so it
        // fails earlier with 6.
        QTest::newRow("lowest 16-bit") << "-32768" << 3 << -99 << 380;
        QTest::newRow("below 16 bits") << "-32769" << 3 << -99 << 6;
        // A fraction is not a whole number, so the error is 13.
        QTest::newRow("fraction") << "1.0" << 3 << -99 << 13;
    }
    void listIndex()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(int, error);
        settings.write("Controls", "COMBO2", stored);
        ControlStates states(settings);
        const std::optional<int> read = states.index(SettingKeys::VoiceList, count);
        QCOMPARE(read.has_value(), index != -99);
        if (read)
            QCOMPARE(*read, index);
        QCOMPARE(states.error().Number, error);
    }

    void writesDecimalText()
    {
        ControlStates states(settings);
        states.write(SettingKeys::VoiceFilter, -1);
        states.write(SettingKeys::OnlyReadSelText, 1);
        // The default "x" would appear if write had stored nothing; values are stored as decimal
        // text, -1 included.
        QCOMPARE(settings.read("controls", "Combo1", "x"), QStringLiteral("-1"));
        QCOMPARE(settings.read("controls", "chkOnlyReadSelText", "x"), QStringLiteral("1"));
        // The stored -1 reads back as no selection.
        QCOMPARE(states.index(SettingKeys::VoiceFilter, 3), std::optional<int>(-1));
    }
};

QTEST_GUILESS_MAIN(TestControlStates)
#include "tst_controlstates.moc"
