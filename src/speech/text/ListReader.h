#pragma once

#include "errors/ErrorRecord.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct ListField {
    QString text;
    // Written in double quotes: kept exactly as written.
    bool quoted = false;
    // Unquoted and a plain number: `text` is the number's own form ("007" reads "7").
    bool number = false;
};

// Reads the comma-separated records of the program's list files (the pronunciation list and
// the language-name lists): Windows-1252 text, fields read in order with a line end
// separating fields as a comma does.
//
// - Blanks (space, tab) before a field are skipped; after an unquoted field they are dropped.
// - A field in double quotes ends at the next quote; it cannot span lines and has no escape.
//   Only blanks may follow the closing quote before the separator.
// - Lines holding nothing but blanks are skipped where a field would start on them, so blank
//   lines between records are harmless; a comma at a line end still ends an empty field.
// - CR LF, LF and CR each end a line.
// - Files holding a NUL byte are binary and rejected as a whole; so are files over MaxBytes.
//
// A failure stops the reader: every later read fails with the same error.
class ListReader
{
public:
    static constexpr qsizetype MaxBytes = 16 * 1024 * 1024;

    // `name` is used in error descriptions (the file's name).
    ListReader(QByteArrayView bytes, const QString &name);
    // Reads the whole file at once; a missing or unreadable file fails the first read.
    static ListReader fromFile(const QString &path);

    // True when nothing but blanks and line ends is left (and no failure is pending).
    bool atEnd();
    bool readField(ListField &field);
    // Reads `count` fields; a file ending inside the record fails with PastEnd.
    bool readRecord(ListField *fields, int count);

    bool failed() const { return m_error.Number != 0; }
    const ErrorRecord &error() const { return m_error; }
    // Line of the next unread character, from 1.
    int line() const { return m_line; }
    // Line on which the first field of the last record read starts.
    int recordLine() const { return m_recordLine; }

    // Fails the reader from outside, e.g. when a field has the wrong type; `line` 0 means
    // the current one.
    void fail(qint32 number, const QString &what, int line = 0);

private:
    ListReader() = default;
    void skipBlanks();
    bool atLineEnd() const;
    void skipLineEnd();

    QString m_text;
    QString m_name;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_fieldLine = 1;
    int m_recordLine = 1;
    // The last field ended at a line end (or nothing was read yet): blank lines may follow.
    bool m_atLineStart = true;
    ErrorRecord m_error;
};

// The text form of an unquoted field that is a plain number ([+-]digits[.digits] or
// [+-].digits), or the empty text when it is not one: leading zeros, a plus sign and
// trailing fraction zeros go; "-0" is "0" and ".5" is "0.5".
QString PlainNumberText(QStringView field);
