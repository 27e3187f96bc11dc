#pragma once

#include "books/ImportError.h"

#include <QString>

class TextBuilder;
class XmlReader;

// What an XHTML page says about itself.
struct PageInfo {
    QString title;
    QString author;
    QString language;
};

// Reads an XHTML page (an EPUB's content, a well-formed web page) into `builder` as it is read
// aloud: blocks as paragraphs, list items and table rows as lines, headings with their
// level; scripts, styles and pictures left out. Note references (EPUB's noteref, a short
// mark linked inside <sup>) are left out; notes (EPUB's footnote, endnote and rearnote
// asides and sections) go to the builder's notes. Every element id is offered to
// `builder.anchor` as `anchorPrefix` + "#" + id, the page itself as `anchorPrefix`.
ImportError WalkXhtml(XmlReader &reader, TextBuilder &builder, const QString &anchorPrefix,
                      PageInfo *info = nullptr);
