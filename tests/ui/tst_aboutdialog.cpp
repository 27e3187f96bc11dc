// The About box: its texts, the distributor block from reseller.ini, the animation, and
// closing on OK or any key.
#include "dialogs/AboutDialog.h"
#include "i18n/TextLookup.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

// Every test builds a fresh AboutDialog over the one TestEnvironment. Because init runs before
// each test function and each data row, every row starts in German and without a reseller.ini.
class TestAboutDialog : public QObject
{
    Q_OBJECT
    TestEnvironment env;
    // Declared after env because members are initialized in declaration order, and this one needs
    // env's folder.
    TextLookup texts{env.folder()};

    // Points into the copied resources folder, so writing or removing the file here never touches
    // the build.
    QString reseller() const { return env.resourcesFolder() + QStringLiteral("/reseller.ini"); }
    static QString label(AboutDialog &box, const char *name)
    {
        return box.findChild<QLabel *>(QLatin1String(name))->text();
    }
    static QLabel *frame(AboutDialog &box, int i)
    {
        return box.findChild<QLabel *>(QStringLiteral("Image1_%1").arg(i));
    }
    static QTimer *timer(AboutDialog &box)
    {
        return box.findChild<QTimer *>(QStringLiteral("Timer1"));
    }
    static bool headingShown(AboutDialog &box)
    {
        return box.findChild<QLabel *>(QStringLiteral("Label7"))->isVisibleTo(&box);
    }
    // Gives the index of the only visible frame, -1 when none is visible and -2 when several are.
    static int shownFrame(AboutDialog &box)
    {
        int shown = -1;
        for (int i = 0; i < 3; ++i) {
            if (frame(box, i)->isVisibleTo(&box)) {
                if (shown != -1)
                    return -2; // more than one
                shown = i;
            }
        }
        return shown;
    }

    // The licence line names the folder of the licence texts, which no line breaks within.
    static void licenceNamesItsText(AboutDialog &box)
    {
        auto *licence = box.findChild<QLabel *>(QStringLiteral("lblLicence"));
        QString shown = licence->text();
        // Word joiner characters (U+2060) do not show on screen, so they are removed before
        // comparing the end of the text.
        shown.remove(QChar(0x2060));
        const QString folder = QStringLiteral("/usr/share/common-licenses");
        QVERIFY2(shown.endsWith(folder), qPrintable(shown));
        // Lays out the label's own text at the label's width and font. If the last laid-out line
        // still holds the whole folder, no break fell inside the path.
        QTextLayout layout(licence->text(), licence->font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(licence->width());
        layout.endLayout();
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        QVERIFY(licence->text().mid(last.textStart()).remove(QChar(0x2060)).contains(folder));
    }

private Q_SLOTS:
    void init()
    {
        texts.SetCurrentLanguage(QStringLiteral("deutsch"));
        // Removing the file here keeps a row's reseller.ini from reaching the next row or test.
        QFile::remove(reseller());
    }

    void textsOfTheBox_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("deutsch") << "deutsch";
        QTest::newRow("english") << "english";
    }
    void textsOfTheBox()
    {
        QFETCH(QString, language);
        texts.SetCurrentLanguage(language);
        AboutDialog box(texts);
        QCOMPARE(label(box, "Label3"),
                 texts.GetLanguageString(QStringLiteral("license_information")));
        // Guards against the comparison above passing only because both texts are empty.
        QVERIFY(!label(box, "Label3").isEmpty());
        QVERIFY(texts.GetLanguageString(QStringLiteral("license_terms"))
                    .contains(QStringLiteral("GPL")));
        licenceNamesItsText(box);
        QCOMPARE(label(box, "Label7"), texts.GetLanguageString(QStringLiteral("your_distributor")));
        QCOMPARE(label(box, "Label8"), QStringLiteral("Version 1.3.2"));
        QCOMPARE(label(box, "Label5"), QStringLiteral("Quenlow Software"));
        // Label2 and Label6 must show the same text, and the length check below makes sure it is
        // not a trivial one.
        QCOMPARE(label(box, "Label2"), label(box, "Label6"));
        QVERIFY(label(box, "Label2").size() > 5);
        QVERIFY(label(box, "Label4").contains(QStringLiteral("©")));
        QVERIFY(!box.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().isNull());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(frame(box, i)->pixmap().size(), QSize(32, 32));
        QCOMPARE(box.size(), QSize(457, 233));
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    }

    // `content` null: no reseller.ini.
    void distributorBlock_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("url");
        // CRLF line ends, as used by Windows INI files.
        const QByteArray keys = "name=Shop\r\nmail=a@b.example\r\nURL=https://b.example/\r\n";
        QTest::newRow("no file") << QByteArray() << false << ""
                                 << ""
                                 << "";
        QTest::newRow("shown") << "[reseller]\r\nshowinfo=true\r\n" + keys << true << "Shop"
                               << "a@b.example"
                               << "https://b.example/";
        // Section and key names match in any letter case, as the next row shows, but the value
        // does not: only the lower-case "true" turns the block on.
        QTest::newRow("True with a capital is off")
            << "[reseller]\r\nshowinfo=True\r\n" + keys << false << ""
            << ""
            << "";
        QTest::newRow("keys in other letter case")
            << QByteArray("[RESELLER]\r\nShowInfo=true\r\nNAME=Shop\r\nurl=u\r\n") << true << "Shop"
            << ""
            << "u";
        // The heading is shown even when every line under it is empty.
        QTest::newRow("true without keys")
            << QByteArray("[reseller]\r\nshowinfo=true\r\n") << true << ""
            << ""
            << "";
        // The name is cut to its first 255 characters.
        QTest::newRow("300 characters cut to 255")
            << "[reseller]\r\nshowinfo=true\r\nname=" + QByteArray(300, 'n') + "\r\n"
            << true << QString(255, u'n') << ""
            << "";
        QTest::newRow("markup stays text")
            << QByteArray("[reseller]\r\nshowinfo=true\r\nname=<b>Shop</b>\r\n") << true
            << "<b>Shop</b>"
            << ""
            << "";
        // The explicit length of 29 keeps the embedded NUL bytes, where a plain C string would
        // stop at the first one.
        QTest::newRow("binary") << QByteArray("\x00\xff[reseller]\x00showinfo=true\x01\r\n", 29)
                                << false << ""
                                << ""
                                << "";
    }
    void distributorBlock()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, shown);
        QFETCH(QString, name);
        QFETCH(QString, mail);
        QFETCH(QString, url);
        // A null array means writing no file at all, which is different from writing an empty
        // reseller.ini.
        if (!content.isNull())
            env.writeFile(QStringLiteral("resources/reseller.ini"), content);
        AboutDialog box(texts);
        QCOMPARE(headingShown(box), shown);
        QCOMPARE(label(box, "lblHaendler"), name);
        QCOMPARE(label(box, "lblHaendlerMail"), mail);
        QCOMPARE(label(box, "lblHaendlerURL"), url);
        // Plain text format is why the markup row shows "<b>Shop</b>" literally rather than in
        // bold.
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("lblHaendler"))->textFormat(),
                 Qt::PlainText);
    }

    void animationRunsTriangleDiscSquare()
    {
        AboutDialog box(texts);
        QCOMPARE(timer(box)->interval(), 250);
        QVERIFY(timer(box)->isActive());
        // A new box shows frame 2 first; after that the ticks go 0, 1, 2 and back to 0, a cycle of
        // three.
        QCOMPARE(shownFrame(box), 2); // the triangle first
        QList<int> frames;
        for (int i = 0; i < 4; ++i) {
            box.onAnimationTick();
            frames << shownFrame(box);
        }
        QCOMPARE(frames, (QList<int>{0, 1, 2, 0}));
        // Reopened, it starts again with the triangle.
        AboutDialog again(texts);
        QCOMPARE(shownFrame(again), 2);
        // A second box again starts at counter 0 showing frame 2, so no animation state carries
        // over between boxes.
        QCOMPARE(again.animationFrame(), 0);
    }

    // Any key closes the box, wherever the focus is: modifiers alone too.
    void anyKeyCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Ctrl") << int(Qt::Key_Control);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("a letter") << int(Qt::Key_Q);
    }
    void anyKeyCloses()
    {
        QFETCH(int, key);
        AboutDialog box(texts);
        // A zero-delay timer fires once exec's event loop is running, so the key arrives while the
        // box is modal. The key goes to whichever widget has focus, or to the box itself.
        QTimer::singleShot(0, &box, [&box, key] {
            QTest::keyPress(box.focusWidget() ? box.focusWidget() : &box, Qt::Key(key));
        });
        // Ending with -1 makes the comparison below fail instead of leaving the test waiting
        // forever.
        QTimer::singleShot(5000, &box, [&box] { box.done(-1); }); // never hang
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        // Closing the box must also stop the animation timer.
        QVERIFY(!timer(box)->isActive());
    }

    void okCloses()
    {
        AboutDialog box(texts);
        box.show();
        // Clicking OK must both hide the box and leave Accepted as its result.
        QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
};

// Because QApplication is included, QTEST_MAIN creates a QApplication, which the widget tests
// need.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
