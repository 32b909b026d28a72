// The tables of what the policy returns, in a worker of their own (tables_client.js starts
// it): the table of horizons can take seconds for payment years by the hundred thousand,
// and the page's own worker (worker.js) must stay free for the boxes' rewrites, the figures
// and the chart. The page ends this worker when its tables are no longer wanted, and starts
// another. It answers one call at a time, row by row as each is found (tables_work.js):
//   { id, texts, options } -> { id, table, ... } for each row, then { id, done: true }
// A failure is answered { id, error: { kind, detail } }, as worker.js answers one.

import { CalcVersionError, loadCalc } from './calc.js';
import { tablesFor } from './tables_work.js';

const calcLoaded = loadCalc();
calcLoaded.catch(() => {}); // each call answers with the failure

const failure = (kind, error) => ({ kind, detail: String(error?.message ?? error) });

self.addEventListener('message', async ({ data }) => {
    let calc;
    try {
        calc = await calcLoaded;
    } catch (error) {
        self.postMessage({
            id: data.id,
            error: failure(error instanceof CalcVersionError ? 'version' : 'load', error),
        });
        return;
    }
    try {
        tablesFor(calc, data, (message) => self.postMessage({ id: data.id, ...message }));
        self.postMessage({ id: data.id, done: true });
    } catch (error) {
        self.postMessage({ id: data.id, error: failure('call', error) });
    }
});
