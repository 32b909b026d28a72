// The layout the boxes' documents use: the plain-text layout, but each paragraph caches
// its shaped glyphs and character attributes until its text changes. Without that,
// every paint, every caret step and every cursor-position check of a paragraph reshapes
// it from its first character: with a pasted paragraph of a million characters, a
// single key cost over a second. A paragraph is laid out only once it is needed (shown,
// or the caret works in it), and always through blockBoundingRect first; only that
// paragraph's layout is touched.
#pragma once

#include <QPlainTextDocumentLayout>

namespace corvane {

class CachedShapingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock& block) const override;
};

}  // namespace corvane
