#pragma once

#include "books/Book.h"

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;
class TextLookup;

// "Go to chapter": the chapters of the open book, sections indented under their chapters,
// the one the caret is in chosen. OK (or a double click, or Enter) takes the chosen one.
class ChapterDialog : public QDialog
{
    Q_OBJECT
public:
    ChapterDialog(const QList<Chapter> &chapters, qsizetype caret, TextLookup &texts,
                  QWidget *parent = nullptr);

    // The chapter chosen, from 0; -1 when none is.
    int chosen() const;

private:
    QLabel *lblChapters = nullptr;
    QListWidget *lstChapters = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
