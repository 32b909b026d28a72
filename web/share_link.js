// The share link: the address's fragment holds the four input boxes' texts, and the texts of
// the section on what the policy returns where they are not empty, so that the address
// itself reopens the same calculation. Any fragment at all is valid input: each
// value is a text, taken as a pasted text would be, and nothing of it is ever run or read
// as markup. Pure functions, usable without a page.

// The fragment's keys, in the order of the boxes 编辑框1 to 编辑框4.
export const kShareKeys = Object.freeze(['premium', 'years', 'payout', 'rate']);
// The keys of the section's boxes (the age at the first premium, the inflation, the payout
// years typed for the table of horizons): in the fragment only where they hold a text.
export const kOptionKeys = Object.freeze(['age', 'inflation', 'payoutYears']);
const kAllKeys = [...kShareKeys, ...kOptionKeys];

const kUtf8 = new TextEncoder();
// ignoreBOM: a leading U+FEFF is a character of the text, as in a pasted text, not a mark to drop.
const kFromUtf8 = new TextDecoder('utf-8', { ignoreBOM: true });

// Percent-decoding that never fails: every "%" followed by two hex digits is a byte, every
// other character stands for itself (its UTF-8 bytes), so "%zz" and a lone "%" stay as they
// are; bytes that do not form UTF-8 become U+FFFD, as any decoder shows them. A byte-order
// mark is kept wherever it stands.
//   decodeLenient('24.93%25') -> '24.93%'; decodeLenient('%E4%B8%80') -> '一';
//   decodeLenient('5%zz') -> '5%zz'; decodeLenient('%FF1') -> '\uFFFD1';
//   decodeLenient('%EF%BB%BF1') -> '\uFEFF1'
export function decodeLenient(text) {
    if (!text.includes('%')) return text;
    const bytes = [];
    for (let i = 0; i < text.length;) {
        if (text[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(text.slice(i + 1, i + 3))) {
            bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
            i += 3;
            continue;
        }
        const codePoint = text.codePointAt(i);
        const character = String.fromCodePoint(codePoint);
        for (const byte of kUtf8.encode(character)) bytes.push(byte);
        i += character.length;
    }
    return kFromUtf8.decode(new Uint8Array(bytes));
}

// The box texts a fragment holds ("#premium=1000&years=10&payout=24.93&rate=2.8&age=30",
// with or without the "#"), as an object with the keys of kShareKeys and kOptionKeys; a key
// the fragment does not give is missing from it (its box keeps its text). Unknown keys are
// ignored; of a key given twice the first counts. Returns null when the fragment gives none
// of the keys.
//   parseShareFragment('#years=20&x=1') -> { years: '20' }; parseShareFragment('#age=30') -> { age: '30' }
//   parseShareFragment('#rate=3%zz') -> { rate: '3%zz' }; parseShareFragment('') -> null
export function parseShareFragment(fragment) {
    const text = fragment.startsWith('#') ? fragment.slice(1) : fragment;
    const found = {};
    let any = false;
    for (const part of text.split('&')) {
        const equals = part.indexOf('=');
        if (equals < 0) continue;
        const key = decodeLenient(part.slice(0, equals));
        if (!kAllKeys.includes(key) || Object.hasOwn(found, key)) continue;
        found[key] = decodeLenient(part.slice(equals + 1));
        any = true;
    }
    return any ? found : null;
}

// The fragment for the box texts, "#" included: the four boxes' always, the section's where
// they are not empty. Every character that is not unreserved in an address is
// percent-encoded (UTF-8), so the texts come back as they were.
//   shareFragment({ premium: '1000', years: '10', payout: '24.93', rate: '2.8', age: '' })
//     -> '#premium=1000&years=10&payout=24.93&rate=2.8'
//   shareFragment({ ..., payout: '1.#INF', inflation: '2' }) -> '...&payout=1.%23INF&...&inflation=2'
export function shareFragment(texts) {
    const encode = (text) => encodeURIComponent(wellFormed(text ?? ''));
    const options = kOptionKeys.filter((key) => texts[key]);
    return '#' + [...kShareKeys, ...options].map((key) => `${key}=${encode(texts[key])}`).join('&');
}

// `text` with each lone surrogate (which no address can carry) replaced by U+FFFD. Pairs are
// matched first, so a surrogate matched alone is a lone one. (No lookbehind: WebKit before
// Safari 16.4 refuses a module that has one, and so the whole page.)
function wellFormed(text) {
    return text.replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g, (unit) =>
        unit.length === 2 ? unit : '\uFFFD',
    );
}
