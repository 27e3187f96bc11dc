#pragma once

#include <QList>
#include <QString>

// Why a document could not be opened. Each cause has one message, in the language files for
// the window and in English for the renderer.
enum class ImportFailure {
    None,
    Unreadable,   // the file itself: missing, no access, a read error
    TooLarge,     // beyond what is ever read of a file
    NotADocument, // a container of no kind Parlora reads
    Damaged,      // truncated or broken container, XML or PDF
    Unpacks,      // a zip bomb: unpacks beyond the limits
    EntryNames,   // absurd names inside the container
    Declarations, // XML that declares entities of its own
    Drm,          // protected by DRM
    Password,     // protected by a password
    NoTextLayer,  // a PDF of scanned pages
    NoText,       // opened, but nothing in it to read
    Cancelled,
};

struct ImportError {
    ImportFailure failure = ImportFailure::None;
    QString detail; // technical, in English: what the library said, where

    bool failed() const { return failure != ImportFailure::None; }
    static ImportError of(ImportFailure failure, const QString &detail = QString())
    {
        return ImportError{failure, detail};
    }
};

struct ImportFailureText {
    ImportFailure failure;
    const char *languageKey;
    const char *english;
};

// Every cause but None, with its language key and its English message.
const QList<ImportFailureText> &ImportFailureTexts();
const ImportFailureText &TextOf(ImportFailure failure);
// "book.epub: the file is damaged or incomplete (detail)", for a shell.
QString EnglishMessage(const QString &file, const ImportError &error);
