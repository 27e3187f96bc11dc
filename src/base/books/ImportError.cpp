/*
 * Keeps the failure causes with their language keys and English texts, and turns a cause with its
 * detail into an English line. TextOf searches the table in order, and EnglishMessage builds its
 * line from that entry.
 */
#include "books/ImportError.h"

const QList<ImportFailureText> &ImportFailureTexts()
{
    // Built once, on the first call, and shared by every later call; None has no entry.
    static const QList<ImportFailureText> texts = {
        {ImportFailure::Unreadable, "Import_unreadable", "the file cannot be read"},
        {ImportFailure::TooLarge, "Import_toolarge", "the file is too large to be opened"},
        {ImportFailure::NotADocument, "Import_notadocument",
         "the file is no document of a kind Parlora reads"},
        {ImportFailure::Damaged, "Import_damaged", "the file is damaged or incomplete"},
        {ImportFailure::Unpacks, "Import_unpacks",
         "the file unpacks to far more than a document holds (a zip bomb?)"},
        {ImportFailure::EntryNames, "Import_entrynames",
         "the file holds parts with impossible names"},
        {ImportFailure::Declarations, "Import_declarations",
         "the file declares XML entities of its own, which Parlora does not expand"},
        {ImportFailure::Drm, "Import_drm", "the book is protected by DRM"},
        {ImportFailure::Password, "Import_password", "the file is protected by a password"},
        {ImportFailure::NoTextLayer, "Import_notextlayer",
         "the PDF has no text, only pictures of pages (a scan); it needs text recognition first"},
        {ImportFailure::NoText, "Import_notext", "the file holds no text to read"},
        {ImportFailure::Cancelled, "Import_cancelled", "opening was cancelled"},
    };
    return texts;
}

const ImportFailureText &TextOf(ImportFailure failure)
{
    for (const ImportFailureText &text : ImportFailureTexts()) {
        if (text.failure == failure)
            return text;
    }
    // A cause missing from the table, such as None, falls back to the first entry, Unreadable.
    return ImportFailureTexts().front();
}

QString EnglishMessage(const QString &file, const ImportError &error)
{
    // For example, "a.odt" with Damaged and detail "content.xml is missing" gives "a.odt: the file
    // is damaged or incomplete (content.xml is missing)".
    QString message = file + QStringLiteral(": ") + QLatin1String(TextOf(error.failure).english);
    if (!error.detail.isEmpty())
        message += QStringLiteral(" (") + error.detail + u')';
    return message;
}
