#pragma once

#include <QLabel>

// A framed box of read-only information that the keyboard reaches with Tab, so that a screen
// reader reads it as one text: its accessible name says what it is, its accessible
// description holds what it shows. The texts themselves are drawn by the labels on top.
class InfoBox : public QLabel
{
    Q_OBJECT
public:
    explicit InfoBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
