import { test } from 'node:test';
import assert from 'node:assert/strict';

import { BoxRewrites } from '../box_rewrites.js';

// A stand-in for the boxes' rewrite with the traits that matter: most texts change, some
// stay, and a rewrite's own text changes again when rewritten ('1e39' -> 'INF' -> '1', as
// '1e39' -> '1.#INF' -> '1' in a real box).
const kRewrites = new Map([
    ['1.5', '1'],
    ['1.51', '1'],
    ['2.5', '2'],
    ['2.59', '2'],
    ['1e39', 'INF'],
    ['INF', '1'],
    ['007', '7'],
]);
const rule = (text) => kRewrites.get(text) ?? text;

function box(value) {
    return {
        value,
        selectionStart: value.length,
        selectionEnd: value.length,
        setSelectionRange(start, end) {
            this.selectionStart = start;
            this.selectionEnd = end;
        },
        // Typing at the end, as a person would after the text.
        type(text) {
            this.value += text;
            this.selectionStart = this.selectionEnd = this.value.length;
        },
    };
}

// A worker stand-in whose answers come only when the test lets them, in the order asked.
function slowWorker() {
    const waiting = [];
    return {
        normalize: (element, text) => new Promise((resolve, reject) => waiting.push({ text, resolve, reject })),
        get asked() {
            return waiting.length;
        },
        async answerOne() {
            const { text, resolve } = waiting.shift();
            resolve(rule(text));
            await new Promise((done) => setTimeout(done, 0));
        },
        async answerAll() {
            while (waiting.length) {
                const { text, resolve } = waiting.shift();
                resolve(rule(text));
                await new Promise((done) => setTimeout(done, 0));
            }
        },
        async failAll() {
            while (waiting.length) waiting.shift().reject(new Error('the worker failed'));
            await new Promise((done) => setTimeout(done, 0));
        },
    };
}

// Runs `work`, answering the worker until it is done.
async function answering(worker, work) {
    let finished = false;
    const result = work().finally(() => (finished = true));
    while (!finished) await worker.answerAll();
    return result;
}

test('leaving a box rewrites it, each time, its own rewrite included; the caret stays where it can', async () => {
    const worker = slowWorker();
    const rewrites = new BoxRewrites(worker.normalize);
    const premium = box('1e39');
    premium.setSelectionRange(2, 2);
    rewrites.left(premium);
    await worker.answerAll();
    assert.equal(premium.value, 'INF');
    assert.equal(premium.selectionStart, 2);
    rewrites.focused(premium);
    rewrites.left(premium);
    await worker.answerAll();
    assert.equal(premium.value, '1', 'left again: rewritten again');
    assert.equal(premium.selectionStart, 1, 'the caret within the shorter text');
});

test('Enter rewrites the box once: leaving it next does not rewrite it again, unless it was edited', async () => {
    const rows = [
        // name, what happens between Enter and leaving, the box after leaving
        ['left without an edit', () => {}, 'INF'],
        [
            'left, focused again and left again',
            (rewrites, element) => {
                rewrites.left(element);
                rewrites.focused(element);
            },
            '1',
        ],
        [
            'edited after the rewrite',
            (rewrites, element) => {
                element.value = 'INF';
                rewrites.edited(element);
            },
            '1',
        ],
    ];
    for (const [name, between, expected] of rows) {
        const worker = slowWorker();
        const rewrites = new BoxRewrites(worker.normalize);
        const rate = box('1e39');
        rewrites.entered(rate);
        await worker.answerAll();
        assert.equal(rate.value, 'INF', name);
        between(rewrites, rate);
        rewrites.left(rate);
        await worker.answerAll();
        assert.equal(rate.value, expected, name);
    }
});

test('the calculation reads each box as its rewrite left it, whatever was typed while a rewrite was on its way', async () => {
    const rows = [
        // name, the box's text, what happens before the worker answers, texts computed (= what the boxes show)
        [
            'Enter, then typing before the answer',
            '1.5',
            (rewrites, element) => {
                rewrites.entered(element);
                element.type('1');
                rewrites.edited(element);
            },
            '1',
        ],
        [
            'leaving, then typing on in the box again',
            '2.5',
            (rewrites, element) => {
                rewrites.left(element);
                rewrites.focused(element);
                element.type('9');
                rewrites.edited(element);
            },
            '2',
        ],
        [
            'Enter, then a text of another rewrite typed before the answer',
            '1.5',
            (rewrites, element) => {
                rewrites.entered(element);
                element.value = '007';
                rewrites.edited(element);
            },
            '7',
        ],
        ['a text put in by the page, never left', '007', () => {}, '7'],
        ['a text put in by the page', '1.5', (rewrites, element) => rewrites.put(element, '007'), '7'],
        [
            'a text a rewrite had left, put in by the page',
            '1.5',
            (rewrites, element) => rewrites.put(element, 'INF', true),
            'INF',
        ],
        [
            'typed into after its rewrite, not left',
            '1.5',
            (rewrites, element) => {
                rewrites.put(element, '2', true);
                element.type('.59');
                rewrites.edited(element);
            },
            '2',
        ],
        [
            'Enter on a text whose rewrite changes again when rewritten',
            '1e39',
            (rewrites, element) => {
                rewrites.entered(element);
            },
            'INF',
        ],
    ];
    for (const [name, text, before, expected] of rows) {
        const worker = slowWorker();
        const rewrites = new BoxRewrites(worker.normalize);
        const element = box(text);
        const other = box('10');
        before(rewrites, element);
        const texts = await answering(worker, () => rewrites.settledTexts([element, other]));
        assert.deepEqual(texts, [expected, '10'], name);
        assert.equal(element.value, expected, `${name}: the box shows what was computed`);
        // Settled: asking again rewrites nothing more.
        assert.deepEqual(await rewrites.settledTexts([element, other]), texts, `${name}, asked again`);
        assert.equal(worker.asked, 0, `${name}: nothing more asked`);
    }
});

test('a rewrite puts the caret back only in a box that still has the focus, and only when it changed the text', async () => {
    const rows = [
        // name, the box's text, focused, selections set
        ['after Enter, the box focused', '1.5', true, 1],
        ['after leaving it', '1.5', false, 0],
        ['after Enter, the text as it was', '10', true, 0],
    ];
    for (const [name, text, focused, selections] of rows) {
        const worker = slowWorker();
        const rewrites = new BoxRewrites(worker.normalize, { hasFocus: () => focused });
        const element = box(text);
        let set = 0;
        element.setSelectionRange = () => ++set;
        if (focused) rewrites.entered(element);
        else rewrites.left(element);
        await worker.answerAll();
        assert.equal(element.value, rule(text), name);
        assert.equal(set, selections, `${name}: selections set`);
    }
});

test('a rewrite that fails fails the calculation waiting for it, and the next one tries again', async () => {
    const worker = slowWorker();
    const rewrites = new BoxRewrites(worker.normalize);
    const element = box('1.5');
    rewrites.left(element);
    const failed = assert.rejects(rewrites.settledTexts([element]), /the worker failed/);
    await worker.failAll();
    await failed;
    assert.deepEqual(await answering(worker, () => rewrites.settledTexts([element])), ['1']);
});

test('a box rewritten for a calculation is rewritten again when it is next focused and left', async () => {
    const worker = slowWorker();
    const rewrites = new BoxRewrites(worker.normalize);
    const element = box('1e39');
    assert.deepEqual(await answering(worker, () => rewrites.settledTexts([element])), ['INF']);
    rewrites.focused(element);
    rewrites.left(element);
    await worker.answerAll();
    assert.equal(element.value, '1');
});

test('the answer to an older rewrite does not end the wait for the newer one', async () => {
    const worker = slowWorker();
    const rewrites = new BoxRewrites(worker.normalize);
    const element = box('1e39');
    rewrites.left(element);
    await worker.answerAll();
    assert.equal(element.value, 'INF');
    // Typed into and left, then typed back to the rewrite's own text and left again.
    for (const text of ['INF9', 'INF']) {
        rewrites.focused(element);
        element.value = text;
        rewrites.edited(element);
        rewrites.left(element);
    }
    await worker.answerOne(); // 'INF9': typed over since, so dropped
    // The calculation asks while the answer to 'INF' is still on its way.
    const texts = rewrites.settledTexts([element]);
    await new Promise((done) => setTimeout(done, 0));
    await worker.answerAll();
    assert.deepEqual(await texts, ['1']);
    assert.equal(element.value, '1');
});
