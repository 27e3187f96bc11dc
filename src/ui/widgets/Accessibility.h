#pragma once

class QString;
class QWidget;

// Gives `control` the name a screen reader announces for it. Qt on Linux names a list box
// (QComboBox) by its current entry and passes the name set on it over; screen readers take
// its name from the label that has it as buddy, so such a control gets a hidden label of its
// own that carries the name.
void SetAccessibleName(QWidget *control, const QString &name);

// A menu entry's text as a name: without its accelerator mark and the dots that promise a
// dialog ("Program &settings..." gives "Program settings").
QString PlainCaption(const QString &menuText);
