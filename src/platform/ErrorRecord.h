#pragma once

#include <QString>
#include <QtGlobal>

// The run-time error record of the GUI thread: a step that fails records here and the
// procedure goes on; the error report shows the last one recorded.
struct ErrorRecord {
    qint32 Number = 0;
    QString Description;

    void clear()
    {
        Number = 0;
        Description.clear();
    }
    void set(qint32 number, const QString &description)
    {
        Number = number;
        Description = description;
    }
};

inline ErrorRecord CurrentError;
