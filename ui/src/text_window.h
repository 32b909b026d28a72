// The part of a box's text that the box lays out. A box holds texts of any length, but
// laying out a paragraph costs time in proportion to its length, on every key: a box
// whose text is longer than a window hands its text control only the window around the
// caret, and holds the rest beside it (see WindowedText).
//
// Positions count UTF-16 units of the text in its document form, where every line
// break is one U+2029 (see toDocumentText).
#pragma once

#include <QString>
#include <QStringView>

namespace corvane {

// How much text a window holds at most: characters, and line breaks (each line break
// starts a paragraph of its own, which costs more than a character).
struct WindowLimits {
    qsizetype characters;
    qsizetype lineBreaks;
};

// The limits the boxes use: a key typed into a full window answers in a few milliseconds
// (bench/paste_bench).
inline constexpr WindowLimits kBoxWindow{32'768, 2'048};

// A span [start, end) of a text.
struct TextSpan {
    qsizetype start;
    qsizetype end;
};

// A window of a text, and which of its edges the limit of line breaks set (the others are
// the text's own ends, or set by the limit of characters).
struct TextWindow {
    TextSpan span;
    bool startAtLineBreaks = false;
    bool endAtLineBreaks = false;
};

// The text as the box's document holds it: "\r\n", "\r", "\n" and U+2029, the
// paragraph separator, each become one U+2029, as they do when text is inserted into a
// document; the two frame marks U+FDD0 and U+FDD1, which a document also takes as
// paragraph ends, become U+2029 too. Everything else stays.
//   "1\r\n2\r3\n"  ->  "1" U+2029 "2" U+2029 "3" U+2029
QString toDocumentText(QStringView text);

// The whole text when it is within the limits; otherwise the span around `caret` that
// reaches at most half the limits to either side, widened by one unit where its edge
// would split a surrogate pair. A text of 100,000 digits with the caret at 60,000 gives
// [43,616, 76,384), both edges set by the characters.
TextWindow windowAround(QStringView text, qsizetype caret, WindowLimits limits);

}  // namespace corvane
