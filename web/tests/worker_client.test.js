import { test } from 'node:test';
import assert from 'node:assert/strict';

import { CalcFailure, WorkerClient } from '../worker_client.js';

// A worker stand-in: it keeps what it was sent, and the test makes it answer or fail.
class FakeWorker extends EventTarget {
    posted = [];
    postMessage(message) {
        if (message.unclonable) throw new Error('could not be cloned');
        this.posted.push(message);
    }
    answer(data) {
        this.dispatchEvent(Object.assign(new Event('message'), { data }));
    }
    failToLoad() {
        const event = Object.assign(new Event('error', { cancelable: true }), {
            message: 'SyntaxError: Unexpected token',
        });
        this.dispatchEvent(event);
        return event;
    }
}

function client() {
    const worker = new FakeWorker();
    const failures = [];
    return { worker, failures, calls: new WorkerClient(worker, (failure) => failures.push(failure)) };
}

const settled = (promise) =>
    promise.then(
        (value) => ({ value }),
        (error) => ({ error }),
    );

test('each answer goes to the call with its number, whatever the order; stray answers are ignored', async () => {
    const { worker, calls, failures } = client();
    const first = calls.ask('normalize', { mode: 'integerInput', text: '007' });
    const second = calls.ask('run', { texts: {} });
    assert.deepEqual(
        worker.posted.map(({ id, type }) => [id, type]),
        [
            [1, 'normalize'],
            [2, 'run'],
        ],
    );
    assert.equal(worker.posted[0].text, '007');
    for (const stray of [null, 'text', {}, { id: 99 }]) worker.answer(stray);
    worker.answer({ id: 2, result: 'second' });
    worker.answer({ id: 1, text: '7' });
    worker.answer({ id: 1, text: 'again' }); // answered already
    assert.deepEqual(await first, { id: 1, text: '7' });
    assert.deepEqual(await second, { id: 2, result: 'second' });
    assert.deepEqual(failures, []);
});

test("a call that fails rejects with what went wrong in the page's language, the detail kept apart", async () => {
    const rows = [
        // kind sent by the worker, kind and message of the failure
        ['load', 'load', '计算模块未能载入'],
        ['version', 'version', '计算模块的文件版本不一致'],
        ['call', 'call', '计算模块出错'],
        ['something new', 'call', '计算模块出错'],
        [undefined, 'call', '计算模块出错'],
        ['__proto__', 'call', '计算模块出错'],
    ];
    for (const [sent, kind, message] of rows) {
        const { worker, calls, failures } = client();
        const call = settled(calls.ask('run'));
        worker.answer({ id: 1, error: { kind: sent, detail: 'corvane_calc.wasm: 404 Not Found' } });
        const { error } = await call;
        assert.ok(error instanceof CalcFailure, String(sent));
        assert.deepEqual(
            [error.kind, error.message, error.detail],
            [kind, message, 'corvane_calc.wasm: 404 Not Found'],
            String(sent),
        );
        assert.deepEqual(failures, [error], `${sent}: heard of`);
    }
    // A failure that comes without a detail has an empty one, not a made-up text.
    const { worker, calls } = client();
    const call = settled(calls.ask('run'));
    worker.answer({ id: 1, error: { kind: 'call' } });
    assert.equal((await call).error.detail, '');
});

test('a worker that failed to load fails every call, pending and later, at once', async () => {
    const { worker, calls, failures } = client();
    const pending = [settled(calls.ask('normalize')), settled(calls.ask('run'))];
    const event = worker.failToLoad();
    assert.equal(event.defaultPrevented, true, 'said on the page, not reported as uncaught');
    const later = settled(calls.ask('run'));
    for (const { error } of await Promise.all([...pending, later])) {
        assert.equal(error?.kind, 'worker');
        assert.equal(error.message, '计算模块未能载入');
        assert.match(error.detail, /SyntaxError/);
    }
    assert.equal(worker.posted.length, 2, 'nothing sent to a failed worker');
    worker.failToLoad();
    assert.equal(failures.length, 1, 'the failure heard of once');

    // A worker's error without a message of its own still says what failed.
    const quiet = client();
    const call = settled(quiet.calls.ask('run'));
    quiet.worker.dispatchEvent(new Event('error', { cancelable: true }));
    assert.notEqual((await call).error.detail, '');
});

test('an answer that cannot be read, or a call that cannot be sent, fails instead of waiting', async () => {
    const { worker, calls } = client();
    const unsent = await settled(calls.ask('run', { unclonable: true }));
    assert.equal(unsent.error?.kind, 'call');
    assert.equal(unsent.error.detail, 'could not be cloned', 'the reason, for the console');
    const pending = settled(calls.ask('run'));
    worker.dispatchEvent(new Event('messageerror'));
    const unread = (await pending).error;
    assert.equal(unread?.kind, 'call');
    assert.notEqual(unread.detail, '');
});
