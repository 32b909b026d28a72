// The input boxes' rules for typed text, as the window's boxes apply them: which typed
// characters a box takes, and what an input method's commit leaves in a box. Pure functions,
// usable without a page (node --test calls them).

// How a box treats the user.
export const InputMode = Object.freeze({
    integerInput: 'integerInput', // a whole number: yearly premium, payment years
    realInput: 'realInput', // a real number: monthly payout, interest rate
});

// Whether a box in `mode` takes one typed character, given as its code point. Each character
// is judged alone, without looking at the text already in the box:
//   1. control characters (below U+0020) pass: they are editing commands, not text;
//   2. integerInput: '-' and '0'..'9' pass;
//   3. realInput: '-', '.' and '0'..'9' pass;
//   4. everything else is dropped: letters, '+', ',', ' ', full-width digits, '。', any
//      non-ASCII character.
//   filterTypedCharacter('realInput', 0x2e) -> true; filterTypedCharacter('integerInput', 0x2e)
//   -> false; filterTypedCharacter('integerInput', 0xff11 /* '１' */) -> false
export function filterTypedCharacter(mode, codePoint) {
    if (codePoint < 0x20) return true; // 1.
    const digitOrMinus = (codePoint >= 0x30 && codePoint <= 0x39) || codePoint === 0x2d;
    if (mode === InputMode.integerInput) return digitOrMinus; // 2.
    if (mode === InputMode.realInput) return digitOrMinus || codePoint === 0x2e; // 3.
    return false; // 4.
}

// The characters of `typed` that filterTypedCharacter lets through, in their order, taken
// by code point (a character outside the BMP is one character, never two halves).
//   filterTypedText('realInput', '１２。5.0') -> '5.0'
export function filterTypedText(mode, typed) {
    let kept = '';
    for (const character of typed) {
        if (filterTypedCharacter(mode, character.codePointAt(0))) kept += character;
    }
    return kept;
}

// What a box holds after an input method committed its text. `before` is the box's text when
// the composition began and [start, end) the selection it replaced; `after` is the text the
// input method left. The committed text is what `after` holds between the untouched prefix
// and suffix; it is filtered as typed text. Returns { text, caret } when the box must change,
// null when the commit was all allowed characters or `after` is not a commit over that range
// (then the box is left alone: nothing typed by other means is touched).
//   applyCommit('integerInput', '1', 1, 1, '1２3') -> { text: '13', caret: 2 }
export function applyCommit(mode, before, start, end, after) {
    const prefix = before.slice(0, start);
    const suffix = before.slice(end);
    if (after.length < prefix.length + suffix.length) return null;
    if (!after.startsWith(prefix) || !after.endsWith(suffix)) return null;
    const committed = after.slice(prefix.length, after.length - suffix.length);
    const kept = filterTypedText(mode, committed);
    if (kept === committed) return null;
    return { text: prefix + kept + suffix, caret: prefix.length + kept.length };
}
