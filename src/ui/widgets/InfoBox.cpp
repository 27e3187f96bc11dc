#include "widgets/InfoBox.h"

#include <QPainter>

InfoBox::InfoBox(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::TabFocus);
}

void InfoBox::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Inside the box's own frame; the controls on top of it may cover a part.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}
