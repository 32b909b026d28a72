/*
 * Decides which typed characters an input box keeps and how its text is rewritten on leaving. The
 * text filter runs the character test on each code point, and the rewrite hands the two input
 * modes to calc.
 */
#include "input_rules.h"

#include <calc/calc.h>

#include <QList>

namespace corvane {

bool filterTypedCharacter(InputMode mode, char32_t c)
{
    // 1. Control characters always reach the box: they are editing commands, not text.
    if (c < U'\u0020')
        return true;
    const bool digitOrMinus = (c >= U'0' && c <= U'9') || c == U'-';
    switch (mode) {
    case InputMode::integerInput:  // 2.
        return digitOrMinus;
    case InputMode::realInput:  // 3.
        return digitOrMinus || c == U'.';
    case InputMode::readOnly:
        return false;
    }
    return false;  // 4. Everything else is dropped silently.
}

QString filterTypedText(InputMode mode, QStringView typed)
{
    QString kept;
    // Works on code points, not UTF-16 units, so a surrogate pair is tested as one character. In
    // integerInput, "-1.5a" keeps "-15".
    for (const uint c : typed.toUcs4()) {
        const auto codePoint = static_cast<char32_t>(c);
        if (filterTypedCharacter(mode, codePoint))
            kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept;
}

std::string normalizeInput(InputMode mode, std::string_view text)
{
    switch (mode) {
    case InputMode::integerInput:
        return calc::normalizeIntegerInput(text);
    case InputMode::realInput:
        return calc::normalizeRealInput(text);
    case InputMode::readOnly:
        break;
    }
    return std::string(text);  // Results are never rewritten.
}

}  // namespace corvane
