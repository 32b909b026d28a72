import { test } from 'node:test';
import assert from 'node:assert/strict';

import { TablesClient } from '../tables_client.js';

// A worker stand-in: it keeps what it was sent, knows whether it was ended, and the test
// makes it answer or fail.
class FakeWorker extends EventTarget {
    posted = [];
    ended = false;
    postMessage(message) {
        if (message.unclonable) throw new Error('could not be cloned');
        this.posted.push(message);
    }
    terminate() {
        this.ended = true;
    }
    answer(data) {
        this.dispatchEvent(Object.assign(new Event('message'), { data }));
    }
    // Answers the latest call with `messages` ({ table, ... } or { done } or { error }).
    answerLatest(...messages) {
        const { id } = this.posted.at(-1);
        for (const message of messages) this.answer({ id, ...message });
    }
    failToLoad(message = 'SyntaxError: Unexpected token') {
        const event = Object.assign(new Event('error', { cancelable: true }), { message });
        this.dispatchEvent(event);
        return event;
    }
}

// `unmade`: how many of the first workers cannot be made (new Worker() throws).
function client(unmade = 0) {
    const workers = [];
    const tables = new TablesClient(() => {
        if (unmade-- > 0) throw new TypeError('workers are not allowed here');
        const worker = new FakeWorker();
        workers.push(worker);
        return worker;
    });
    return { tables, workers };
}

// A listener that writes down what it hears, as [what, ...details]; a failure with its text
// on the page and its detail for the console.
function listener() {
    const heard = [];
    return {
        heard,
        row: (message) => heard.push(['row', message.table, message.index ?? message.row]),
        done: () => heard.push(['done']),
        failed: (failure) => heard.push(['failed', failure.kind, failure.message, failure.detail]),
    };
}

test('rows come to the call as they are found, then its end; the worker is kept for the next call', () => {
    const { tables, workers } = client();
    assert.equal(workers.length, 0, 'no worker until tables are asked for');
    const first = listener();
    tables.start({ texts: { premium: '1000' }, options: { age: '30' } }, first);
    const [worker] = workers;
    assert.deepEqual(worker.posted, [{ id: 1, texts: { premium: '1000' }, options: { age: '30' } }]);
    worker.answerLatest(
        { table: 'rates', row: 'r1' },
        { table: 'horizons', index: 0, row: {} },
        { table: 'horizons', index: 0, rises: false },
    );
    assert.equal(tables.busy, true);
    worker.answerLatest({ done: true }, { table: 'rates', row: 'late' }, { done: true });
    assert.deepEqual(first.heard, [['row', 'rates', 'r1'], ['row', 'horizons', 0], ['row', 'horizons', 0], ['done']]);
    assert.equal(tables.busy, false);

    const second = listener();
    tables.start({ texts: {} }, second);
    assert.equal(workers.length, 1, 'a worker that finished is used again');
    assert.equal(worker.ended, false);
    worker.answer({ id: 1, table: 'rates', row: 'stale' }); // the earlier call's
    worker.answerLatest({ table: 'rates', row: 'r2' });
    assert.deepEqual(second.heard, [['row', 'rates', 'r2']]);
});

test('a call still at work when the next comes: its worker is ended and a new one answers', () => {
    const { tables, workers } = client();
    const stale = listener();
    tables.start({ texts: { years: '76104' } }, stale);
    workers[0].answerLatest({ table: 'rates', row: 'r1' });
    const fresh = listener();
    tables.start({ texts: { years: '10' } }, fresh);
    assert.equal(workers[0].ended, true, 'the stale tables stop taking time');
    assert.equal(workers.length, 2);
    assert.deepEqual(
        workers[1].posted.map(({ texts }) => texts),
        [{ years: '10' }],
    );
    workers[0].answerLatest({ table: 'rates', row: 'from the ended worker' }, { done: true });
    workers[1].answerLatest({ table: 'rates', row: 'r2' }, { done: true });
    assert.deepEqual(stale.heard, [['row', 'rates', 'r1']], 'nothing more for the stale call');
    assert.deepEqual(fresh.heard, [['row', 'rates', 'r2'], ['done']]);

    // stop() ends only a worker at work.
    tables.stop();
    assert.equal(workers[1].ended, false);
    tables.start({ texts: {} }, listener());
    tables.stop();
    assert.equal(workers[1].ended, true);
});

test("failures end the call in the page's language; a worker that failed is replaced at the next call", () => {
    const { tables, workers } = client();
    const answered = listener();
    tables.start({ texts: {} }, answered);
    workers[0].answerLatest({ error: { kind: 'version', detail: 'corvane_calc.wasm is version 0.9' } });
    assert.deepEqual(answered.heard, [
        ['failed', 'version', '计算模块的文件版本不一致', 'corvane_calc.wasm is version 0.9'],
    ]);

    const unloaded = listener();
    tables.start({ texts: {} }, unloaded);
    const event = workers[0].failToLoad();
    assert.equal(event.defaultPrevented, true, 'said on the page, not reported as uncaught');
    assert.deepEqual(unloaded.heard, [['failed', 'worker', '计算模块未能载入', 'SyntaxError: Unexpected token']]);
    assert.equal(workers[0].ended, true);
    tables.start({ texts: {} }, listener());
    assert.equal(workers.length, 2, 'a new worker for the next call');

    const unreadable = listener();
    tables.start({ texts: {} }, unreadable);
    workers[2].dispatchEvent(new Event('messageerror'));
    assert.deepEqual(unreadable.heard, [['failed', 'call', '计算模块出错', 'an answer could not be read']]);
    assert.equal(workers[2].ended, true, 'a worker whose answer could not be read is not used again');
    const silent = listener();
    tables.start({ texts: {} }, silent);
    assert.equal(workers.length, 4);
    workers[3].failToLoad('');
    assert.deepEqual(silent.heard, [['failed', 'worker', '计算模块未能载入', 'the worker did not load']]);

    const unsent = listener();
    tables.start({ texts: {}, unclonable: true }, unsent);
    assert.deepEqual(unsent.heard, [['failed', 'call', '计算模块出错', 'could not be cloned']]);
    assert.equal(tables.busy, false);

    // Where no worker can be made, the call fails and the next one tries again.
    const refused = client(1);
    const unmade = listener();
    refused.tables.start({ texts: {} }, unmade);
    assert.deepEqual(unmade.heard, [['failed', 'call', '计算模块出错', 'workers are not allowed here']]);
    assert.equal(refused.tables.busy, false);
    const retried = listener();
    refused.tables.start({ texts: {} }, retried);
    refused.workers[0].answerLatest({ done: true });
    assert.deepEqual(retried.heard, [['done']]);
});

test("a worker's failure after its call has ended, or from a worker the calls have left, is not the latest call's", () => {
    const { tables, workers } = client();
    const ended = listener();
    tables.start({ texts: {} }, ended);
    workers[0].answerLatest({ done: true });
    workers[0].dispatchEvent(new Event('messageerror'));
    workers[0].failToLoad();
    workers[0].answerLatest({ error: { kind: 'call', detail: 'late' } }, { done: true });
    assert.deepEqual(ended.heard, [['done']]);

    // A worker left at work: its failures, whenever they come, leave the new call alone.
    const stale = listener();
    tables.start({ texts: { years: '76104' } }, stale);
    const latest = listener();
    tables.start({ texts: {} }, latest);
    const [left, current] = [workers[0], workers[1]];
    for (const fail of [() => left.dispatchEvent(new Event('messageerror')), () => left.failToLoad()]) {
        fail();
        assert.equal(tables.busy, true);
        assert.equal(current.ended, false);
    }
    current.answer(null); // not an answer of tables_worker.js
    current.answerLatest({ table: 'rates', row: 'r1' }, { done: true });
    assert.deepEqual(stale.heard, []);
    assert.deepEqual(latest.heard, [['row', 'rates', 'r1'], ['done']]);
});
