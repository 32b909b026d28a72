import { test } from 'node:test';
import assert from 'node:assert/strict';

import { kNoteKey, readNote, startUpdates } from '../update.js';

const kPage = {
    boxes: [
        { text: '1000.5', settled: false },
        { text: '10', settled: true },
        { text: '1.#INF', settled: true },
        { text: '', settled: true },
    ],
    focus: 0,
    selection: [6, 6],
    computed: false,
};

function memoryStorage() {
    const items = new Map();
    return {
        items,
        getItem: (key) => (items.has(key) ? items.get(key) : null),
        setItem: (key, value) => items.set(key, String(value)),
        removeItem: (key) => items.delete(key),
    };
}

// navigator.serviceWorker as the page sees it: `controlled` when a worker already kept the page.
function container(controlled) {
    const target = new EventTarget();
    target.controller = controlled ? {} : null;
    target.registered = [];
    target.register = (url, options) => {
        target.registered.push([url, options]);
        return Promise.resolve({});
    };
    target.ready = Promise.resolve({});
    return target;
}

// A page: what it was told, whether it reloaded, what it put back.
function page({ serviceWorker, storage, snapshot = () => kPage }) {
    const seen = { said: [], reloads: 0, restored: [], offline: 0 };
    const kept = startUpdates({
        serviceWorker,
        storage,
        version: '2.0.0',
        boxCounts: [4],
        snapshot,
        restore: (state) => seen.restored.push(state),
        reload: () => seen.reloads++,
        say: (text) => seen.said.push(text),
        offlineReady: () => seen.offline++,
    });
    return { seen, kept };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

test("a new version taking over keeps the page's state across the reload, and the reloaded page says so", async () => {
    const storage = memoryStorage();
    const sw = container(true);
    const before = page({ serviceWorker: () => sw, storage: () => storage });
    await tick();
    assert.deepEqual(sw.registered, [['sw.js', { updateViaCache: 'none' }]]);
    assert.deepEqual(before.seen.said, ['· 已可离线使用']);
    assert.equal(before.seen.offline, 1);
    sw.dispatchEvent(new Event('controllerchange'));
    assert.equal(before.seen.reloads, 1);

    const after = page({ serviceWorker: () => container(true), storage: () => storage });
    await tick();
    assert.deepEqual(after.seen.restored, [kPage]);
    assert.deepEqual(after.kept, kPage);
    assert.deepEqual(after.seen.said, ['· 已更新到新版本 2.0.0'], 'said once, not overwritten by the offline line');
    assert.equal(storage.items.has(kNoteKey), false, 'the note is taken once');
    assert.equal(page({ serviceWorker: () => container(true), storage: () => storage }).kept, null);
});

test("the first visit's worker taking over reloads nothing", () => {
    const sw = container(false);
    const { seen } = page({ serviceWorker: () => sw, storage: () => memoryStorage() });
    sw.dispatchEvent(new Event('controllerchange'));
    assert.equal(seen.reloads, 0);
});

test('blocked storage or service workers never stop the page; an update that cannot keep the state asks for the reload', async () => {
    const refuse = () => {
        throw new Error('SecurityError: the operation is insecure');
    };
    const refusing = () => ({ getItem: refuse, setItem: refuse, removeItem: refuse });
    const full = () => ({
        ...memoryStorage(),
        setItem: () => {
            throw new Error('QuotaExceededError');
        },
    });
    const rows = [
        // name, what navigator.serviceWorker gives, the storage, what an update then does
        ['no service workers', () => undefined, memoryStorage, 'nothing'],
        ['navigator.serviceWorker throws', refuse, memoryStorage, 'nothing'],
        ['sessionStorage throws', () => container(true), refuse, 'asks'],
        ['every storage call throws', () => container(true), refusing, 'asks'],
        ['storage full', () => container(true), full, 'asks'],
        ['register throws', () => Object.assign(container(true), { register: refuse }), memoryStorage, 'reloads'],
        [
            'register fails',
            () => Object.assign(container(true), { register: () => Promise.reject(new Error('no')) }),
            memoryStorage,
            'reloads',
        ],
        [
            'its ready throws',
            () => Object.defineProperty(container(true), 'ready', { get: refuse }),
            memoryStorage,
            'reloads',
        ],
    ];
    for (const [name, serviceWorker, storage, expected] of rows) {
        let sw;
        const { seen } = page({ serviceWorker: () => (sw = serviceWorker()), storage: () => storage() });
        await tick();
        sw?.dispatchEvent(new Event('controllerchange'));
        const outcome = seen.reloads
            ? 'reloads'
            : seen.said.includes('· 新版本已就绪：重新载入页面即可使用')
              ? 'asks'
              : 'nothing';
        assert.equal(outcome, expected, name);
        assert.ok(!seen.said.some((text) => text.includes('已更新')), `${name}: no update was kept`);
    }
});

test("a kept note is only data: what is not a page's state is not put back", () => {
    const valid = JSON.stringify({ version: '2.0.0', page: kPage });
    const broken = (change) => JSON.stringify({ version: '2.0.0', page: { ...kPage, ...change } });
    const rows = [
        // name, stored text, the state read
        ['a state', valid, kPage],
        ["an older version's note: its version alone", '1.0.0', null],
        ['not JSON', '{"version": ', null],
        ['JSON null', 'null', null],
        ['no page', JSON.stringify({ version: '2.0.0' }), null],
        ['three boxes', broken({ boxes: kPage.boxes.slice(1) }), null],
        ['five boxes', broken({ boxes: [...kPage.boxes, kPage.boxes[0]] }), null],
        ['a box without text', broken({ boxes: [{ settled: true }, ...kPage.boxes.slice(1)] }), null],
        ['a box without settled', broken({ boxes: [{ text: '5' }, ...kPage.boxes.slice(1)] }), null],
        ['a box that is null', broken({ boxes: [null, ...kPage.boxes.slice(1)] }), null],
        ['page null', JSON.stringify({ version: '2.0.0', page: null }), null],
        ['a text that is a number', broken({ boxes: [{ text: 5, settled: true }, ...kPage.boxes.slice(1)] }), null],
        ['no box focused', broken({ focus: -1 }), { ...kPage, focus: -1 }],
        ['focus before the boxes', broken({ focus: -2 }), null],
        ['focus beyond the boxes', broken({ focus: 4 }), null],
        ['focus not a whole number', broken({ focus: 0.5 }), null],
        ['a negative selection', broken({ selection: [-1, 0] }), null],
        ['a caret at the start', broken({ selection: [0, 0] }), { ...kPage, selection: [0, 0] }],
        ['a selection of three ends', broken({ selection: [0, 0, 0] }), null],
        ['a selection that is a text', broken({ selection: '06' }), null],
        ['computed missing', broken({ computed: undefined }), null],
    ];
    for (const [name, text, expected] of rows) assert.deepEqual(readNote(text, [4]).page, expected, name);

    // A page with more boxes takes an older page's fewer, and its own.
    const seven = { ...kPage, boxes: [...kPage.boxes, ...kPage.boxes.slice(0, 3)], focus: 6 };
    const newer = [
        ["an older page's four boxes", valid, kPage],
        ['its own seven, the focus in the last', JSON.stringify({ version: '2.0.0', page: seven }), seven],
        ['four boxes, the focus beyond them', broken({ focus: 5 }), null],
    ];
    for (const [name, text, expected] of newer) assert.deepEqual(readNote(text, [4, 7]).page, expected, name);
    // The version it was left by, where it says one.
    for (const [text, version] of [
        ['1.0.0', '1.0.0'],
        [JSON.stringify({ version: '2.0.0', page: kPage }), '2.0.0'],
        ['null', ''],
        ['{"version": 2}', ''],
    ]) {
        assert.equal(readNote(text, [4]).version, version, text);
    }
});

test("an older version's note says the page was updated and puts nothing back; without service workers a kept state still comes back", () => {
    const older = memoryStorage();
    older.setItem(kNoteKey, '1.0.0');
    const { seen, kept } = page({ serviceWorker: () => container(true), storage: () => older });
    assert.deepEqual(seen.restored, []);
    assert.equal(kept, null);
    assert.deepEqual(seen.said, ['· 已更新到新版本 2.0.0']);

    const stored = memoryStorage();
    stored.setItem(kNoteKey, JSON.stringify({ version: '2.0.0', page: kPage }));
    const without = page({ serviceWorker: () => undefined, storage: () => stored });
    assert.deepEqual(without.seen.restored, [kPage]);
    assert.deepEqual(without.kept, kPage);
});
