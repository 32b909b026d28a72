// The page's calls into the tables' worker (tables_worker.js), which answers a call with many
// messages, row by row, and may be at work for seconds. One call at a time: a new call drops
// the one before, and where that one is still at work its worker is ended (a worker cannot
// be interrupted otherwise) and a new one started for the new call, so that stale tables
// never hold up the new ones. A worker that has finished is kept for the next call.
//
// `makeWorker()` gives a new worker: anything with postMessage(), terminate() and
// addEventListener() for 'message', 'messageerror' and 'error'.

import { CalcFailure, onWorkerFailure } from './worker_client.js';

export class TablesClient {
    #makeWorker;
    #worker = null;
    #call = 0; // the number of the latest call
    #listener = null; // the latest call's, while it is at work

    constructor(makeWorker) {
        this.#makeWorker = makeWorker;
    }

    // Asks for the tables of `request` ({ texts, options }, see tables_worker.js). Each
    // message for it goes to `listener`: row(message) for each row or update, done() at the
    // end, failed(CalcFailure) instead where it cannot be answered; nothing more after that,
    // nor after a later start() or stop().
    start(request, listener) {
        this.stop();
        const id = ++this.#call;
        this.#listener = listener;
        try {
            this.#worker ??= this.#newWorker();
            this.#worker.postMessage({ id, ...request });
        } catch (error) {
            this.#end(this.#worker)?.failed(new CalcFailure('call', error?.message ?? error));
        }
    }

    // Drops the latest call; its worker is ended if it is still at work.
    stop() {
        if (!this.#listener) return;
        this.#listener = null;
        this.#worker?.terminate();
        this.#worker = null;
    }

    // Whether the latest call is still at work.
    get busy() {
        return this.#listener !== null;
    }

    #newWorker() {
        const worker = this.#makeWorker();
        worker.addEventListener('message', (event) => this.#heard(worker, event.data));
        onWorkerFailure(worker, (failure) => this.#end(worker, true)?.failed(failure));
        return worker;
    }

    #heard(worker, data) {
        if (worker !== this.#worker || !this.#listener || data?.id !== this.#call) return;
        if (data.error) this.#end(worker)?.failed(new CalcFailure(data.error.kind, data.error.detail));
        else if (data.done) this.#end(worker)?.done();
        else this.#listener.row(data);
    }

    // Ends the latest call, when it is `worker`'s, and gives its listener; a worker that
    // failed (`broken`) is dropped, so that the next call starts a new one.
    #end(worker, broken = false) {
        if (worker !== this.#worker || !this.#listener) return null;
        const listener = this.#listener;
        this.#listener = null;
        if (broken) {
            worker.terminate();
            this.#worker = null;
        }
        return listener;
    }
}
