#include "text_window.h"

#include <algorithm>

namespace corvane {

namespace {

bool isParagraphEnd(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
}

}  // namespace

QString toDocumentText(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isParagraphEnd(c)) {
            result.append(QChar(c));
            continue;
        }
        result.append(QChar::ParagraphSeparator);
        // A "\r\n" pair gives one separator: the "\r" appends U+2029 and the "\n" after it is
        // skipped, so "1\r\n2" becomes "1" U+2029 "2".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return result;
}

TextWindow windowAround(QStringView text, qsizetype caret, WindowLimits limits)
{
    const qsizetype length = text.size();
    caret = std::clamp<qsizetype>(caret, 0, length);
    // When the text is within both limits it is all one window, and neither edge is marked as set
    // by line breaks.
    if (length <= limits.characters && text.count(QChar::ParagraphSeparator) <= limits.lineBreaks)
        return {{0, length}};

    const qsizetype reach = limits.characters / 2;
    const qsizetype breaksReach = limits.lineBreaks / 2;
    TextWindow window{{caret, caret}};
    qsizetype& start = window.span.start;
    // Walks back from the caret until half the character limit is reached. When one more separator
    // than half the line-break limit would enter, the walk stops and leaves that separator just
    // outside the window.
    for (qsizetype breaks = 0; start > 0 && caret - start < reach; --start) {
        if (text[start - 1] == QChar::ParagraphSeparator && ++breaks > breaksReach) {
            window.startAtLineBreaks = true;
            break;
        }
    }
    qsizetype& end = window.span.end;
    // The same walk forward: the separator that would pass half the line-break limit stays at
    // `end`, outside the window.
    for (qsizetype breaks = 0; end < length && end - caret < reach; ++end) {
        if (text[end] == QChar::ParagraphSeparator && ++breaks > breaksReach) {
            window.endAtLineBreaks = true;
            break;
        }
    }
    // An edge on a low surrogate is moved back one unit so that the pair stays whole.
    if (start > 0 && start < length && text[start].isLowSurrogate())
        --start;
    if (end < length && end > 0 && text[end - 1].isHighSurrogate())
        ++end;
    return window;
}

}  // namespace corvane
