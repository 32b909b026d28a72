// What the page's two workers (worker.js, tables_worker.js) share: calc.js and its module
// loaded once, and every call answered with its own id, by the worker's `answer` or with a
// failure of its kind (worker_client.js reads them): 'load' when the module did not load,
// 'version' when it is not calc.js's version, 'call' when the call itself failed; the detail
// in English, for the console.
//   serveCalls((calc, call, post) => post({ text: calc.normalizeRealInput(call.text) }));

import { CalcVersionError, loadCalc } from './calc.js';

const failure = (kind, error) => ({ kind, detail: String(error?.message ?? error) });

// Answers each message `call` of the worker: `answer(calc, call, post)` posts the answer, in
// one message or several, each posted with the call's id.
export function serveCalls(answer) {
    const calcLoaded = loadCalc(); // corvane_calc.wasm beside calc.js
    calcLoaded.catch(() => {}); // each call answers with the failure
    self.addEventListener('message', async ({ data }) => {
        const post = (message) => self.postMessage({ id: data.id, ...message });
        let calc;
        try {
            calc = await calcLoaded;
        } catch (error) {
            post({ error: failure(error instanceof CalcVersionError ? 'version' : 'load', error) });
            return;
        }
        try {
            answer(calc, data, post);
        } catch (error) {
            post({ error: failure('call', error) });
        }
    });
}
