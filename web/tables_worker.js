// The tables of what the policy returns, in a worker of their own (tables_client.js starts
// it): the table of horizons can take seconds for payment years by the hundred thousand,
// and the page's own worker (worker.js) must stay free for the boxes' rewrites, the figures
// and the chart. The page ends this worker when its tables are no longer wanted, and starts
// another. It answers one call at a time, row by row as each is found (tables_work.js):
//   { id, texts, options } -> { id, table, ... } for each row, then { id, done: true }
// A failure is answered { id, error: { kind, detail } } (worker_calls.js).

import { tablesFor } from './tables_work.js';
import { serveCalls } from './worker_calls.js';

serveCalls((calc, call, post) => {
    tablesFor(calc, call, post);
    post({ done: true });
});
