/*
 * Builds the non-modal progress window for a document being opened, with a label naming the file,
 * a bar counted in permille, and Cancel. Every way of dismissing it (Cancel, Esc through QDialog's
 * own key handling, or the close box) ends in reject, which emits cancelled and then hides the
 * dialog.
 */
#include "dialogs/ImportProgressDialog.h"

#include "i18n/TextLookup.h"
#include "widgets/Twips.h"
#include "widgets/WindowFont.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using Twips::place;
using Twips::px;

ImportProgressDialog::ImportProgressDialog(const QString &file, TextLookup &texts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ImportProgress"));
    setModal(false);
    setFont(WindowFont());
    setFixedSize(px(5400), px(1500));
    setWindowTitle(texts.GetLanguageString(QStringLiteral("ImportProgress_caption")));

    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setGeometry(place(240, 180, 4920, 255));
    // Only the file name replaces "%1", without its folder: "/data/talk.wav" shows as "talk.wav".
    lblFile->setText(texts.GetLanguageString(QStringLiteral("ImportProgress_file"))
                         .replace(QStringLiteral("%1"), QFileInfo(file).fileName()));
    // Plain text, so a file name holding markup characters shows exactly as it is spelled.
    lblFile->setTextFormat(Qt::PlainText);
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setGeometry(place(240, 480, 4920, 300));
    // The range matches showProgress's permille scale, so a value of 250 fills a quarter of the
    // bar.
    barProgress->setRange(0, 1000);
    barProgress->setTextVisible(false);
    barProgress->setAccessibleName(windowTitle());
    cmdCancel = new QPushButton(texts.GetLanguageString(QStringLiteral("command2")), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(place(3825, 960, 1335, 375));
    connect(cmdCancel, &QPushButton::clicked, this, &ImportProgressDialog::reject);
}

void ImportProgressDialog::showProgress(int permille)
{
    // Values outside the scale are pinned to its ends: 1200 shows a full bar and -5 an empty one.
    barProgress->setValue(std::clamp(permille, 0, 1000));
}

void ImportProgressDialog::reject()
{
    // The signal goes out first; QDialog::reject then hides the window and reports Rejected.
    Q_EMIT cancelled();
    QDialog::reject();
}

void ImportProgressDialog::closeEvent(QCloseEvent *event)
{
    // The close box does not close the window directly; it takes the same path as Cancel, so
    // cancelled is emitted here too.
    event->ignore();
    reject();
}
