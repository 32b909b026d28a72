// The page's calls into the calculation's worker (worker.js): each call is a message with a
// number, and its answer comes back with the same number (the worker answers in the order
// the calls were made). A call that cannot be answered rejects with a CalcFailure, whose
// message says in the page's language what went wrong; the technical detail is kept apart
// for the console. Once the worker itself has failed (it did not load), every call, the
// pending ones and every later one, fails at once instead of waiting for ever.
//
// The worker is anything with postMessage() and addEventListener() for 'message',
// 'messageerror' and 'error'.

// What a failure is called on the page, by its kind.
export const kFailureTexts = Object.freeze({
    worker: '计算模块未能载入', // worker.js, or a module it imports, did not load
    load: '计算模块未能载入', // corvane_calc.wasm did not load or compile
    version: '计算模块的文件版本不一致', // calc.js and corvane_calc.wasm of different versions
    call: '计算模块出错', // a call failed in the worker
});

export class CalcFailure extends Error {
    constructor(kind, detail) {
        const known = Object.hasOwn(kFailureTexts, kind) ? kind : 'call';
        super(kFailureTexts[known]);
        this.name = 'CalcFailure';
        this.kind = known;
        this.detail = String(detail ?? '');
    }
}

// Hears the failures of `worker` itself, as CalcFailures given to `failed`: an answer that
// could not be read ('call'), and the worker, or a module it imports, that did not load
// ('worker'). The page says those, so the browser's own report of the error is held back.
export function onWorkerFailure(worker, failed) {
    worker.addEventListener('messageerror', () => failed(new CalcFailure('call', 'an answer could not be read')));
    worker.addEventListener('error', (event) => {
        event.preventDefault?.();
        failed(new CalcFailure('worker', event.message || 'the worker did not load'));
    });
}

export class WorkerClient {
    #worker;
    #onFailure;
    #nextCall = 0;
    #pending = new Map(); // call number -> { resolve, reject }
    #broken = null; // the worker's own failure, once it has failed

    // `onFailure(failure)` hears of every failure as it happens.
    constructor(worker, onFailure = () => {}) {
        this.#worker = worker;
        this.#onFailure = onFailure;
        worker.addEventListener('message', (event) => this.#answer(event.data));
        onWorkerFailure(worker, (failure) => this.#breakDown(failure));
    }

    // Resolves to the worker's answer to { type, ...payload }.
    ask(type, payload = {}) {
        if (this.#broken) return Promise.reject(this.#broken);
        const id = ++this.#nextCall;
        return new Promise((resolve, reject) => {
            this.#pending.set(id, { resolve, reject });
            try {
                this.#worker.postMessage({ id, type, ...payload });
            } catch (error) {
                this.#pending.delete(id);
                this.#fail(reject, new CalcFailure('call', error?.message ?? error));
            }
        });
    }

    #answer(data) {
        const call = this.#pending.get(data?.id);
        if (!call) return;
        this.#pending.delete(data.id);
        if (data.error) this.#fail(call.reject, new CalcFailure(data.error.kind, data.error.detail));
        else call.resolve(data);
    }

    #fail(reject, failure) {
        this.#onFailure(failure);
        reject(failure);
    }

    #breakDown(failure) {
        if (this.#broken) return;
        this.#broken = failure;
        this.#onFailure(failure);
        for (const call of this.#pending.values()) call.reject(failure);
        this.#pending.clear();
    }
}
