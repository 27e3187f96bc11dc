/*
 * Lists the chapters, indenting those below level 1, with the last chapter that starts at or
 * before the caret already current. The choice is left to chosen(), read after OK, Cancel or an
 * activated item has closed the dialog.
 */
#include "dialogs/ChapterDialog.h"

#include "i18n/TextLookup.h"
#include "widgets/Accessibility.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using Twips::place;
using Twips::px;

ChapterDialog::ChapterDialog(const QList<Chapter> &chapters, qsizetype caret, TextLookup &texts,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ChapterDialog"));
    setFixedSize(px(5400), px(5100));
    setFont(WindowFont());
    setWindowTitle(texts.GetLanguageString(QStringLiteral("ChapterDialog_caption")));

    lblChapters = new QLabel(texts.GetLanguageString(QStringLiteral("ChapterDialog_label")), this);
    lblChapters->setObjectName(QStringLiteral("lblChapters"));
    lblChapters->setGeometry(place(120, 120, 5160, 255));
    lstChapters = new QListWidget(this);
    lstChapters->setObjectName(QStringLiteral("lstChapters"));
    lblChapters->setBuddy(lstChapters);
    // A list is named by no label on Linux.
    SetAccessibleName(lstChapters, PlainCaption(lblChapters->text()));
    lstChapters->setGeometry(place(120, 420, 5160, 4080));
    lstChapters->setSelectionMode(QAbstractItemView::SingleSelection);
    lstChapters->setTextElideMode(Qt::ElideRight);
    lstChapters->setUniformItemSizes(true);
    int current = 0;
    for (qsizetype i = 0; i < chapters.size(); ++i) {
        // Every level above 1 gets the same four spaces, so levels 2 and 3 look alike.
        const QString indent = chapters[i].level > 1 ? QStringLiteral("    ") : QString();
        lstChapters->addItem(indent + chapters[i].title);
        // The last chapter starting at or before the caret wins. With positions 0, 120 and 480 and
        // the caret at 300, row 1 is current; a caret before every chapter leaves row 0.
        if (chapters[i].position <= caret)
            current = int(i);
    }
    // With no chapters no row is current, so chosen() gives -1.
    lstChapters->setCurrentRow(chapters.isEmpty() ? -1 : current);

    cmdOK = new QPushButton(texts.GetLanguageString(QStringLiteral("command1")), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(place(2625, 4620, 1215, 375));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(texts.GetLanguageString(QStringLiteral("command2")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(place(3960, 4620, 1320, 375));
    // Cancel does not become the default when it has focus, so Enter still goes to OK.
    cmdCancel->setAutoDefault(false);
    setTabOrder(lstChapters, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating an item accepts at once, with that item current.
    connect(lstChapters, &QListWidget::itemActivated, this, &QDialog::accept);
    lstChapters->setFocus();
}

int ChapterDialog::chosen() const
{
    // Rows match the indices of `chapters`, because one item was added for each chapter in their
    // order.
    return lstChapters->currentRow();
}
