#pragma once

class QTextDocument;
class TextBuilder;

// Reads a document that Qt's HTML or Markdown reader made into `builder`: blocks as
// paragraphs, headings with their level, list items and table rows (cells in order) as lines;
// pictures left out.
void WalkRichText(const QTextDocument &document, TextBuilder &builder);

// A document for Qt's readers that needs no window system (a font of a fixed size, which the
// readers scale headings from).
void PrepareForReading(QTextDocument &document);
