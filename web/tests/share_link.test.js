import { test } from 'node:test';
import assert from 'node:assert/strict';

import { decodeLenient, parseShareFragment, shareFragment } from '../share_link.js';

test('percent-decoding never fails: what is not an escape stands for itself', () => {
    const rows = [
        ['plain', '24.93', '24.93'],
        ['escaped UTF-8', '%E5%B9%B4%E7%BC%B4', '年缴'],
        ['lower-case hex', '%e4%b8%80', '一'],
        ['not hex', '5%zz', '5%zz'],
        ['lone percent at the end', '100%', '100%'],
        ['one hex digit', '%4', '%4'],
        ['a byte that is not UTF-8', '%FF1', '\uFFFD1'],
        ['a cut multi-byte sequence', '%E5%B9', '\uFFFD'],
        ['escaped percent stays one', '%2541', '%41'],
        ['plus is a plus', '1+1', '1+1'],
        ['raw non-ASCII next to escapes', '一%31', '一1'],
        // A text is pasted as it is: a leading byte-order mark is part of it (the window
        // reads no number in it), never taken as the encoding's mark and dropped.
        ['a leading byte-order mark stays', '%EF%BB%BF1000', '\uFEFF1000'],
        ['a byte-order mark inside stays', '1%EF%BB%BF0', '1\uFEFF0'],
    ];
    for (const [name, text, expected] of rows) assert.equal(decodeLenient(text), expected, name);
});

test("fragments: the four texts and the section's, whatever else the address holds", () => {
    const rows = [
        [
            'all four',
            '#premium=1000&years=10&payout=24.93&rate=2.8',
            { premium: '1000', years: '10', payout: '24.93', rate: '2.8' },
        ],
        ['without the hash, some keys', 'years=20&unknown=1', { years: '20' }],
        ['first of a repeated key', '#rate=1&rate=2', { rate: '1' }],
        ['empty values and values with "="', '#premium=&rate=2=3', { premium: '', rate: '2=3' }],
        ['escaped key', '#p%61yout=5', { payout: '5' }],
        [
            "the section's texts",
            '#rate=2.8&age=30&inflation=2.5&payoutYears=41',
            { rate: '2.8', age: '30', inflation: '2.5', payoutYears: '41' },
        ],
        ["only the section's", '#age=%EF%BC%93%EF%BC%90', { age: '３０' }],
        ['their keys are exact', '#Age=30&payout_years=41&horizon=600', null],
        [
            'markup is text',
            '#premium=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E',
            { premium: '<img src=x onerror=alert(1)>' },
        ],
        ['raw markup and quotes', '#years=<script>"\'</script>', { years: '<script>"\'</script>' }],
        ['invalid escapes', '#payout=%%%G1%E4', { payout: '%%%G1\uFFFD' }],
        ['prototype keys are not keys', '#__proto__=1&constructor=2&toString=3', null],
        ['nothing of ours', '#chart', null],
        ['a key without "=" gives no text', '#ratex&years=20', { years: '20' }],
        ['empty', '', null],
        ['just the hash', '#', null],
    ];
    for (const [name, fragment, expected] of rows) {
        assert.deepEqual(parseShareFragment(fragment), expected, name);
    }
});

test('a very long fragment is read whole, as a long paste would be', () => {
    const long = '9'.repeat(1 << 20);
    assert.equal(parseShareFragment(`#premium=${long}&years=1`).premium.length, 1 << 20);
    const escaped = '%41'.repeat(200000);
    assert.equal(parseShareFragment(`#rate=${escaped}`).rate, 'A'.repeat(200000));
});

test('a fragment gives back the texts it was made of', () => {
    const rows = [
        { premium: '1000', years: '10', payout: '24.93', rate: '2.8' },
        { premium: '-2147483648', years: '', payout: '1.#INF', rate: '-1.#IND' },
        { premium: '1e+008', years: '&=#%', payout: '年 月\n', rate: '😀' },
        { premium: '\uFEFF1000', years: '\uFEFF', payout: '', rate: '2.8' },
        {
            premium: '1000',
            years: '10',
            payout: '24.93',
            rate: '2.8',
            age: '30',
            inflation: '-1e-3',
            payoutYears: '&#',
        },
        { premium: '1000', years: '10', payout: '24.93', rate: '2.8', inflation: '2' },
    ];
    for (const texts of rows) {
        const fragment = shareFragment(texts);
        assert.match(fragment, /^#[A-Za-z0-9=&%._~!*'()-]*$/, 'only address-safe characters');
        assert.deepEqual(parseShareFragment(fragment), texts);
    }
});

test("the section's texts are in the link only where they hold something", () => {
    const rows = [
        [
            { premium: '1000', years: '10', payout: '24.93', rate: '2.8', age: '', inflation: '', payoutYears: '' },
            '#premium=1000&years=10&payout=24.93&rate=2.8',
        ],
        [
            { premium: '1000', years: '10', payout: '24.93', rate: '2.8', payoutYears: '41', age: '30' },
            '#premium=1000&years=10&payout=24.93&rate=2.8&age=30&payoutYears=41',
        ],
        [
            { premium: '', years: '', payout: '', rate: '', inflation: '2.5' },
            '#premium=&years=&payout=&rate=&inflation=2.5',
        ],
    ];
    for (const [texts, fragment] of rows) assert.equal(shareFragment(texts), fragment);
});

test('a lone surrogate, which no address can carry, comes back as U+FFFD; pairs as they are', () => {
    const rows = [
        // text, what the link gives back
        ['a\uD800b', 'a\uFFFDb'],
        ['\uDC00a\uD800', '\uFFFDa\uFFFD'],
        ['\uDC00\uD800', '\uFFFD\uFFFD'], // the wrong order is no pair
        ['\uD800\uD83D\uDE00\uDE00', '\uFFFD😀\uFFFD'],
        ['😀😀', '😀😀'],
    ];
    for (const [text, expected] of rows) {
        // The texts not given are empty.
        const texts = { premium: expected, years: '', payout: '', rate: '' };
        assert.deepEqual(parseShareFragment(shareFragment({ premium: text })), texts, JSON.stringify(text));
    }
});
