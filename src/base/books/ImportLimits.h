#pragma once

#include <QtGlobal>

// What is ever read of one document, against zip bombs and nesting without end. The README
// states them.
namespace ImportLimits
{
// Bytes unpacked from one container, every part read together.
constexpr qint64 kMaxUnpacked = qint64(256) << 20;
// Unpacked to stored bytes of one part, once it has unpacked beyond kRatioFloor (text packs
// ten to one; a small part may unpack to anything).
constexpr qint64 kMaxRatio = 100;
constexpr qint64 kRatioFloor = qint64(1) << 20;
constexpr int kMaxEntries = 20000;
constexpr int kMaxNameLength = 1024;
// Elements inside one another in XML.
constexpr int kMaxDepth = 512;
// A repeated space, table cell or row (ODT) is taken at most this often: a document may ask for
// millions (office programs write the empty rest of a row as one cell repeated thousands of
// times).
constexpr int kMaxRepeat = 64;
// Characters that repeated cells and rows add to one document, all repeats together.
constexpr qint64 kMaxRepeatedText = qint64(1) << 20;
// A file that is read whole (an HTML page, Markdown, FB2).
constexpr qint64 kMaxWholeFile = qint64(256) << 20;
} // namespace ImportLimits
