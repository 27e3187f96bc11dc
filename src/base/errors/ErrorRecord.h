#pragma once

#include "errors/ErrorNumbers.h"

#include <QString>
#include <QtGlobal>

// A run-time error record: a step that fails records here and the procedure goes on; the
// error report shows the last one recorded. Each multi-step procedure keeps its own.
struct ErrorRecord {
    qint32 Number = ErrorNumber::None;
    QString Description;

    void clear()
    {
        Number = ErrorNumber::None;
        Description.clear();
    }
    void set(qint32 number, const QString &description)
    {
        Number = number;
        Description = description;
    }
    // The number with its standard description.
    void set(qint32 number) { set(number, StandardErrorDescription(number)); }
    bool failed() const { return Number != ErrorNumber::None; }
};
