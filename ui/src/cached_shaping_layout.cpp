/*
 * Switches on a valid paragraph's layout cache when its bounding rectangle is asked for, then lets
 * the plain-text layout measure it as usual.
 */
#include "cached_shaping_layout.h"

#include <QTextBlock>
#include <QTextLayout>

namespace corvane {

QRectF CachedShapingLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (block.isValid()) {
        QTextLayout* layout = block.layout();
        if (!layout->cacheEnabled())
            layout->setCacheEnabled(true);
    }
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

}  // namespace corvane
