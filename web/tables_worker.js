// The tables of what the policy returns, in a worker of their own (tables_client.js starts
// it): the table of horizons can take seconds for payment years by the hundred thousand,
// and the page's own worker (worker.js) must stay free for the boxes' rewrites, the figures
// and the chart. The page ends this worker when its tables are no longer wanted, and starts
// another. It answers one call at a time, row by row as each is found:
//   { id, texts: { premium, years, payout, rate }, options: { horizon, age, inflation } }
//   -> { id, table: 'rates', row }                for each row of calc.js's rateTable
//   -> { id, table: 'horizons', index, row, rises } for each row of its horizonTable
//   -> { id, table: 'horizons', index, rises }    where the texts alone could not tell
//   -> { id, done: true }
// `rises`: whether the balance rises with the rate at the row's rate (returns_rows.js's
// balanceRisesWithRate; null until a later message tells). `horizon` is a month count from
// the first premium, or null. A failure is answered { id, error: { kind, detail } }, as
// worker.js answers one.

import { CalcVersionError, CHART_PAYMENT, loadCalc } from './calc.js';
import { risesGivenLeast, rowBalanceRises, searchedRate } from './returns_rows.js';

const calcLoaded = loadCalc();
calcLoaded.catch(() => {}); // each call answers with the failure

// Whether the balance rises with the rate at `rate` (a row's rate text), from the balances
// themselves: the least of the payment months' balances, on a chart of one column.
function risesAtRate(calc, { premium, years, payout }, rate) {
    const chart = calc.chartOfAccount(premium, years, payout, rate, 1);
    if (chart.length === 0 || !(chart.phases[0] & CHART_PAYMENT)) return true; // no payment month
    return risesGivenLeast(chart.paymentLeast[0]);
}

function answer(calc, { id, texts, options }) {
    const { premium, years, payout, rate } = texts;
    calc.rateTable(premium, years, payout, rate, (row) => self.postMessage({ id, table: 'rates', row }));

    const unknown = []; // the rows whose balances must tell: [index, rate text]
    let index = 0;
    calc.horizonTable(premium, years, payout, options, (row) => {
        const rises = rowBalanceRises(texts, row);
        if (rises === null) unknown.push([index, searchedRate(row)]);
        self.postMessage({ id, table: 'horizons', index: index++, row, rises });
    });
    // Only after the table: the module is in the middle of it while it hands a row on.
    for (const [at, rate] of unknown) {
        self.postMessage({ id, table: 'horizons', index: at, rises: risesAtRate(calc, texts, rate) });
    }
    self.postMessage({ id, done: true });
}

const failure = (kind, error) => ({ kind, detail: String(error?.message ?? error) });

self.addEventListener('message', async ({ data }) => {
    let calc;
    try {
        calc = await calcLoaded;
    } catch (error) {
        self.postMessage({ id: data.id, error: failure(error instanceof CalcVersionError ? 'version' : 'load', error) });
        return;
    }
    try {
        answer(calc, data);
    } catch (error) {
        self.postMessage({ id: data.id, error: failure('call', error) });
    }
});
