#include "text_runs.h"

#include <algorithm>

namespace corvane {

bool isRunBreak(QChar c)
{
    // QChar::isSpace is Unicode's White_Space property: U+0009..U+000D, U+0020, U+0085,
    // and the separators (Zs, Zl, Zp). It reads no locale.
    return c.isSpace();
}

qsizetype startOfRun(QStringView text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    while (position > 0 && !isRunBreak(text[position - 1]))
        --position;
    return position;
}

qsizetype endOfRun(QStringView text, qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    while (position < text.size() && !isRunBreak(text[position]))
        ++position;
    return position;
}

TextSpan runAround(QStringView text, qsizetype position)
{
    return {startOfRun(text, position), endOfRun(text, position)};
}

RunSelection extendByRuns(TextSpan clicked, TextSpan reached)
{
    if (reached.start < clicked.start)
        return {clicked.end, reached.start};
    return {clicked.start, std::max(clicked.end, reached.end)};
}

}  // namespace corvane
