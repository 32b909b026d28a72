// The work of the tables' worker (tables_worker.js), as a function of calc.js's calculation,
// so that Node can run it as the worker does: both tables of what the policy returns for
// one call, each row handed to `post` as soon as it is found.
//   tablesFor(calc, { texts: { premium, years, payout, rate }, options: { horizon, age, inflation } }, post)
// posts, in order:
//   { table: 'rates', row }                  for each row of calc.js's rateTable
//   { table: 'horizons', index, row, rises } for each row of its horizonTable
//   { table: 'horizons', index, rises }      where the texts alone could not tell
// `rises`: whether the balance rises with the rate at the row's rate (returns_rows.js's
// rowBalanceRises; null until a later message tells). `horizon` is a month count from the
// first premium, or null.

import { risesGivenLeast, rowBalanceRises, searchedRate } from './returns_rows.js';

export function tablesFor(calc, { texts, options }, post) {
    const { premium, years, payout, rate } = texts;
    calc.rateTable(premium, years, payout, rate, (row) => post({ table: 'rates', row }));

    const unknown = []; // the rows whose balances must tell: [index, rate text]
    let index = 0;
    calc.horizonTable(premium, years, payout, options, (row) => {
        const rises = rowBalanceRises(texts, row);
        if (rises === null) unknown.push([index, searchedRate(row)]);
        post({ table: 'horizons', index: index++, row, rises });
    });
    // Only after the table: the module is in the middle of it while it hands a row on.
    for (const [at, rowRate] of unknown)
        post({ table: 'horizons', index: at, rises: risesAtRate(calc, texts, rowRate) });
}

// Whether the balance rises with the rate at `rate` (a row's rate text), from the balances
// themselves: the least of the payment months' balances, on a chart of one column.
function risesAtRate(calc, { premium, years, payout }, rate) {
    const chart = calc.chartOfAccount(premium, years, payout, rate, 1);
    if (chart.length === 0 || !(chart.phases[0] & calc.codes.chartPayment)) return true; // no payment month
    return risesGivenLeast(chart.paymentLeast[0]);
}
