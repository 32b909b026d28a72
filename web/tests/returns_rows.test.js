import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import {
    balanceRisesWithRate,
    horizonRowTexts,
    kHorizonCsvHeader,
    kRateCsvHeader,
    percentForPeople,
    rateRowTexts,
    readRewrittenReal,
    readWhole,
    risesGivenLeast,
    rowBalanceRises,
    searchedRate,
    tableCsv,
    typedHorizonMonths,
} from '../returns_rows.js';
import { tablesFor } from '../tables_work.js';

// The calculation itself, from the built site (scripts/build_web.sh), to check these rules
// against what it reads and computes.
const kSite = process.env.CORVANE_WEB_SITE ?? path.resolve(fileURLToPath(import.meta.url), '../../../build/web/site');
let calc;
before(async () => {
    const { loadCalc } = await import(pathToFileURL(path.join(kSite, 'calc.js')).href);
    calc = await loadCalc(pathToFileURL(path.join(kSite, 'corvane_calc.wasm')));
});

// A seeded generator, so that a failure can be replayed.
function random(seed) {
    let state = seed;
    return () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
}

test('whole numbers are read as the calculation reads them: folded, signed, wrapped to 32 bits', () => {
    // The age column of the table of horizons is the calculation's reading of the age text
    // plus the years to the horizon (5 for the first, with no payment years), 64 bits wide.
    const calcAge = (text) => calc.horizonTable('0', '0', '0', { age: text })[0].age;
    const ageOf = (read) => (read === 0 ? '' : `${read + 5}岁`);

    const rows = [
        ['1000', 1000],
        ['  12abc', 12],
        ['-5', -5],
        ['12.9', 12],
        ['1e3', 1],
        ['+-1', 0],
        ['- 1', 0],
        ['', 0],
        ['１２', 12],
        ['\u3000－５', -5],
        ['3000000000', -1294967296],
        ['9223372036854775808', 0],
        ['18446744073709551617', 1],
        ['\n\t+7', 7],
        // White space is U+0009..U+000D and the space; the control characters around it end
        // the number.
        ['\r\v\f7', 7],
        ['\b7', 0],
        ['\x0e7', 0],
        ['\x007', 0],
        // Full-width forms: the sign and the digits fold; the rest, folded or not, end it.
        ['＋９', 9],
        ['０7', 7],
        ['！5', 0],
        ['＄5', 0],
        ['｝5', 0],
        ['～5', 0],
        ['\uff005', 0],
    ];
    for (const [text, expected] of rows) {
        assert.equal(readWhole(text), expected, JSON.stringify(text));
        assert.equal(calcAge(text), ageOf(expected), `the calculation reads ${JSON.stringify(text)} so`);
    }

    const next = random(7);
    const pieces = [
        ...['0', '7', '9', '-', '+', ' ', 'x', '.', '9999999999'],
        ...['１', '－', '＋', '９', '！', '＄', '｝', '\u3000', '\r', '\b', '\x0e'],
    ];
    for (let i = 0; i < 300; ++i) {
        let text = '';
        for (let n = Math.floor(next() * 8); n > 0; --n) text += pieces[Math.floor(next() * pieces.length)];
        assert.equal(calcAge(text), ageOf(readWhole(text)), JSON.stringify(text));
    }
});

test('a rewritten real text reads as the Single the calculation reads; any other start is not relied on', () => {
    // The typed row of the table of rates holds the Single the rate text reads as, in its
    // shortest text.
    const texts = [
        '24.93',
        '',
        '-1.23457e+006',
        '1e-045',
        '1.#INF',
        '-1.#INF',
        '1e+039',
        '0.1',
        '.5',
        '.25',
        '7.',
        '2e1',
        '3E+1',
        '2.8abc',
        '1e',
        '3e-2x',
    ];
    for (const text of texts) {
        const typed = calc.rateTable('0', '0', '0', text).find((row) => row.typed);
        assert.equal(readRewrittenReal(text), Math.fround(Number(typed.rate)), JSON.stringify(text));
    }
    for (const text of [' 1', '+1', '１', 'x1', '-'])
        assert.ok(Number.isNaN(readRewrittenReal(text)), JSON.stringify(text));
});

test('the payout years typed become a horizon from the first premium; none where they read as 0', () => {
    const rows = [
        // payment years, payout years, months
        ['10', '41', 612],
        ['10', '-3', 84],
        ['-3', '2', 24],
        ['', '5', 60],
        ['１０', '１', 132],
        ['2147483647', '2147483647', 12 * 2147483647 * 2],
        ['10', '', null],
        ['10', '0', null],
        ['10', 'abc', null],
    ];
    for (const [years, payoutYears, expected] of rows) {
        assert.equal(typedHorizonMonths(years, payoutYears), expected, `${years}, ${payoutYears}`);
    }
});

// Month count at which the calculation ends at `rate` (Infinity with the notice).
function endMonth(premium, years, payout, rate) {
    const result = calc.runBreakEven(premium, years, payout, rate);
    return result.noticeDue ? Infinity : Number(result.checkEquation.split('*')[0]);
}

// Whether the balance rises with the rate at a row's rate, as the tables' worker decides it:
// from the texts, else from the payment months' least balance.
function rises(texts, row) {
    const known = rowBalanceRises(texts, row);
    if (known !== null) return known;
    const chart = calc.chartOfAccount(texts.premium, texts.years, texts.payout, searchedRate(row), 1);
    return chart.paymentLeast[0] >= 0;
}

test('where the balance rises with the rate, every lower rate breaks even by the horizon too', () => {
    const next = random(11);
    const inputs = [
        ['1000', '10', '24.93'],
        ['1000', '10', '100'], // payouts ahead of the premiums, balances still above 0
        ['1000', '3', '90'],
        ['1000', '10', '0'],
        ['46192', '332', '3383.359375'],
    ];
    for (let i = 0; i < 12; ++i) {
        const premium = Math.floor(100 + next() * 100000);
        inputs.push([
            String(premium),
            String(Math.floor(1 + next() * 40)),
            ((premium * (0.003 + 0.2 * next())) / 12).toPrecision(6),
        ]);
    }
    let checked = 0;
    for (const [premium, years, payout] of inputs) {
        const texts = { premium, years, payout };
        for (const row of calc.horizonTable(premium, years, payout, {})) {
            if (row.kind !== 'threshold' || !rises(texts, row)) continue;
            const rate = Number(row.rate);
            // The Single just below, and rates spread down to the lowest searched.
            const below = [Math.fround(rate - Math.abs(rate) * 2 ** -23 - 1e-38)];
            for (let k = 1; k <= 8; ++k) below.push(Math.fround(rate - (k / 8) ** 2 * (rate + 1200)));
            for (const lower of below) {
                assert.ok(
                    endMonth(premium, years, payout, String(lower)) <= row.months,
                    `${premium}, ${years}, ${payout} by ${row.months}: ${lower} % ends later than ${row.rate} %`,
                );
                ++checked;
            }
        }
    }
    assert.ok(checked > 1000, 'rows checked');
});

test('the rule from the texts alone is never more sure than the balances', () => {
    // Where the texts say the balance rises, no payment month's balance is below 0: premiums
    // just covering twelve payouts, at magnitudes where a Single's steps are coarse.
    const next = random(5);
    let sure = 0;
    for (let i = 0; i < 400; ++i) {
        const payout = Math.fround(10 ** (next() * 8) + 0.01);
        const premium = Math.min(2147483647, Math.ceil(12 * payout * (1 + 2 ** -20) + next() * (i % 2) * 1000));
        const texts = { premium: String(premium), years: String(1 + Math.floor(next() * 60)), payout: String(payout) };
        const rate = Math.fround(next() < 0.2 ? 0 : next() * 10 ** (next() * 3 - 2));
        const byTexts = balanceRisesWithRate(texts, rate);
        if (byTexts !== true) continue;
        ++sure;
        const chart = calc.chartOfAccount(texts.premium, texts.years, texts.payout, String(rate), 1);
        assert.ok(chart.paymentLeast[0] >= 0, `${JSON.stringify(texts)} at ${rate}: least ${chart.paymentLeast[0]}`);
    }
    assert.ok(sure > 300, 'inputs the texts are sure of');
    const rows = [
        // name, texts, rate, what the texts tell
        ['the defaults', ['1000', '10', '24.93'], 2.8, true],
        ['a rate below 0', ['1000', '10', '24.93'], -19.53, null],
        ['payouts ahead of the premiums', ['1000', '10', '100'], 38.9, null],
        ['a premium below 0', ['-1000', '10', '24.93'], 2.8, null],
        ['a payout below 0', ['1000', '10', '-24.93'], 2.8, false],
        ['no payment years', ['-1000', '0', '24.93'], -50, true],
        ['a payout the rewrite left as 1.#INF (read as 1)', ['13', '10', '1.#INF'], 0, true],
        ['twelve payouts exactly: no room for the roundings', ['12', '10', '1'], 0, null],
        ['a text not rewritten', ['1000', '10', ' 24.93'], 2.8, false],
        ['no payout', ['1000', '10', '0'], 2.8, true],
        ['twelve payouts and the margin exactly', ['3145731', '10', '262144'], 0, true],
    ];
    for (const [name, [premium, years, payout], rate, expected] of rows) {
        assert.equal(balanceRisesWithRate({ premium, years, payout }, rate), expected, name);
        if (expected !== true) continue;
        const chart = calc.chartOfAccount(premium, years, payout, String(rate), 1);
        assert.ok(!(chart.paymentLeast[0] < 0), `${name}: least ${chart.paymentLeast[0]}`);
    }

    // From the balances: a least balance of 0 starts no month below 0.
    for (const [least, expected] of [
        [0, true],
        [-0, true],
        [11.9, true],
        [-1e-30, false],
        [NaN, false],
    ]) {
        assert.equal(risesGivenLeast(least), expected, String(least));
    }
});

test('the rate a row was found at: its own, the highest searched where every rate does, none where none does', () => {
    const inputs = [
        ['1000', '10', '24.93', { horizon: 84 }],
        ['1000', '10', '1e6', {}],
        ['-1000', '10', '-24.93', {}],
        ['1000', '10', '-24.93', {}],
    ];
    const kinds = new Set();
    for (const [premium, years, payout, options] of inputs) {
        for (const row of calc.horizonTable(premium, years, payout, options)) {
            kinds.add(row.kind);
            const rate = searchedRate(row);
            const expected = { threshold: row.rate, everyRate: '1200', noRate: null }[row.kind];
            assert.equal(rate, expected, `${payout} by ${row.months}: ${row.kind}`);
            if (rate === null) continue;
            // The calculation breaks even by the horizon there.
            assert.ok(endMonth(premium, years, payout, rate) <= row.months, `${payout} by ${row.months} at ${rate}`);
        }
    }
    assert.deepEqual([...kinds].sort(), ['everyRate', 'noRate', 'threshold']);
});

test('where no rate breaks even by the horizon, the row is sure of it unless the payout is below 0', () => {
    const rows = [
        // name, texts, options, what the rows of no rate tell
        ['the horizon within the payment years', ['1000', '10', '24.93'], { horizon: 84 }, true],
        ['payouts ahead of the premiums', ['100', '10', '24.93'], { horizon: 84 }, true],
        ['no payout', ['1000', '10', '0'], { horizon: 84 }, true],
        ['a payout below 0', ['1000', '10', '-24.93'], {}, false],
    ];
    for (const [name, [premium, years, payout], options, expected] of rows) {
        const none = calc.horizonTable(premium, years, payout, options).filter((row) => row.kind === 'noRate');
        assert.ok(none.length > 0, `${name}: rows of no rate`);
        for (const row of none) {
            assert.equal(rowBalanceRises({ premium, years, payout }, row), expected, name);
            if (!expected) continue;
            // Sure: no rate searched ends by the horizon.
            for (const rate of ['-1200', '-50', '0', '2.8', '100', '1200']) {
                assert.ok(endMonth(premium, years, payout, rate) > row.months, `${name} at ${rate}`);
            }
        }
    }
});

test('negative premiums and payouts: the row says another rate may do, and one does', () => {
    const texts = { premium: '-1000', years: '10', payout: '-24.93' };
    const rows = calc.horizonTable(texts.premium, texts.years, texts.payout, {});
    assert.ok(rows.every((row) => row.kind === 'everyRate'));
    // Even the lowest rate searched does not: the deposit never runs dry there.
    assert.equal(endMonth(texts.premium, texts.years, texts.payout, '-1200'), Infinity);
    for (const row of rows) {
        assert.equal(rises(texts, row), false);
        assert.deepEqual(horizonRowTexts(row, false).rate, {
            main: '任何利率',
            details: ['存款都在此前用完'],
            note: '未必每个利率都如此',
        });
    }
});

test('very small rates are not shown as 0.00%', () => {
    const rows = [
        // the two-decimal text, the exact text, shown
        ['1.23%', '1.2264206', '1.23%'],
        ['0.00%', '0.0012345', '0.0012%'],
        ['-0.00%', '-0.004', '-0.0040%'],
        ['0.00%', '1e-07', '1.0e-7%'],
        ['-0.00%', '-7.038531e-26', '-7.0e-26%'],
        ['0.00%', '1.2e-007', '1.2e-7%'], // the Double rule's exponent, as the internal rate's text has it
        ['0.00%', '0', '0.00%'],
        ['-0.00%', '-0', '-0.00%'],
        ['0.01%', '0.005', '0.01%'],
        ['10.00%', '10', '10.00%'],
        // Two significant digits from 10^-6 up, the exponent below.
        ['0.00%', '1e-06', '0.0000010%'],
        ['0.00%', '9.99e-07', '1.0e-6%'],
    ];
    for (const [text, exact, expected] of rows) assert.equal(percentForPeople(text, exact), expected, exact);
});

test("the rows' texts: the horizon and its age, the rate exact and for people, the kinds, the typed row", () => {
    const byMonths = new Map(
        calc
            .horizonTable('1000', '10', '24.93', { horizon: 612, age: '30', inflation: '2' })
            .map((row) => [row.months, row]),
    );
    assert.deepEqual(horizonRowTexts(byMonths.get(480), true), {
        head: ['30年', '领取至70岁'],
        rate: { main: '1.23%', details: ['精确值 1.2264206', '年化 1.23%', '实际 -0.75%'], note: '' },
        irr: { main: '1.21%', details: ['年化 1.22%', '实际 -0.76%'], note: '' },
    });
    assert.deepEqual(horizonRowTexts(byMonths.get(612), null).head, ['41年', '领取至81岁', '所填']);
    assert.equal(horizonRowTexts(byMonths.get(180), false).rate.note, '可能另有更低的利率');

    const [plain] = calc.horizonTable('1000', '10', '24.93', {});
    assert.deepEqual(horizonRowTexts(plain, true).head, ['5年'], 'no age, no inflation: nothing of them');
    assert.deepEqual(horizonRowTexts(plain, true).rate.details, ['精确值 -19.53356', '年化 -17.88%']);

    const none = calc.horizonTable('1000', '10', '24.93', { horizon: 84 }).find((row) => row.typed);
    assert.deepEqual(horizonRowTexts(none, true).rate, {
        main: '无',
        details: ['任何利率下存款都撑过此年限'],
        note: '',
    });
    assert.deepEqual(horizonRowTexts(none, true).irr, {
        main: '无',
        details: ['没有利率使现金流的现值为零'],
        note: '',
    });
    assert.equal(horizonRowTexts(none, false).rate.note, '仍可能有利率在此前用完');
    const [all] = calc.horizonTable('1000', '10', '1e6', {});
    assert.deepEqual(horizonRowTexts(all, true).rate, { main: '任何利率', details: ['存款都在此前用完'], note: '' });

    const rates = calc.rateTable('1000', '10', '24.93', '2.8');
    assert.deepEqual(rateRowTexts(rates.find((row) => row.typed)), {
        head: ['2.8%', '所填'],
        time: '62年11月',
        timeNote: '',
        total: '18822.2',
        balance: '2.99671',
    });
    assert.deepEqual(rateRowTexts(rates.at(-1)), {
        head: ['4%'],
        time: '100年',
        timeNote: '仍未回本',
        total: '29916',
        balance: '57987.6',
    });
});

test("the tables as CSV: the command line's lines under a header, with the byte-order mark", () => {
    const rates = calc.rateTable('1000', '10', '24.93', '2.8');
    const csv = tableCsv(kRateCsvHeader, rates);
    const lines = csv.split('\n');
    assert.equal(lines[0], '\uFEFFrate,typed,total_received,balance,break_even_time,check_equation,notice');
    assert.equal(lines[9], '2.8,1,18822.2,2.99671,62年11月,755*24.93+2.99671=18825.14710283,0');
    assert.equal(lines.length, rates.length + 2, 'a line each, and the last one ended');

    // Each column of the table of horizons is named after calc.js's field of its row.
    const horizons = calc.horizonTable('1000', '10', '24.93', { horizon: 612, age: '30', inflation: '2' });
    const header = tableCsv(kHorizonCsvHeader, horizons).split('\n')[0];
    assert.equal(header.split(',').length, horizons[0].line.split('\t').length, 'a header for every field');
    const fieldOf = (name) => name.replace(/_(.)/g, (_, letter) => letter.toUpperCase());
    for (const row of horizons) {
        const fields = row.line.split('\t');
        kHorizonCsvHeader.forEach((name, i) => {
            const value = row[fieldOf(name)];
            assert.equal(typeof value === 'boolean' ? String(Number(value)) : String(value), fields[i], name);
        });
    }

    // A field with a comma, a quote or a line break is quoted.
    assert.equal(tableCsv(['a', 'b'], [{ line: '1,5\t"x"\n' }]), '\uFEFFa,b\n"1,5","""x""\n"\n');
});

test("the tables' work: the rates, then each horizon as found, then what only the balances could tell", () => {
    const rows = [
        // name, texts, typed horizon, rises of each horizon row as posted, the later answers
        [
            'the defaults: rates below 0 for the short horizons',
            ['1000', '10', '24.93', '2.8'],
            612,
            [null, null, null, null, ...Array(9).fill(true)],
            [
                [0, true],
                [1, true],
                [2, true],
                [3, true],
            ],
        ],
        [
            'payouts ahead of the premiums, balances below 0',
            ['100', '10', '24.93', '2.8'],
            null,
            Array(12).fill(null),
            Array.from({ length: 12 }, (_, i) => [i, false]),
        ],
        ['payouts below 0', ['-1000', '10', '-24.93', '2.8'], null, Array(12).fill(false), []],
    ];
    for (const [name, [premium, years, payout, rate], horizon, posted, later] of rows) {
        const messages = [];
        tablesFor(
            calc,
            { texts: { premium, years, payout, rate }, options: { horizon, age: '', inflation: '' } },
            (message) => messages.push(message),
        );
        const rates = messages.filter((message) => message.table === 'rates');
        assert.deepEqual(
            rates.map(({ row }) => row.line),
            calc.rateTable(premium, years, payout, rate).map(({ line }) => line),
            name,
        );
        assert.ok(
            messages.slice(0, rates.length).every((message) => message.table === 'rates'),
            `${name}: the rates first`,
        );
        const horizons = messages.filter((message) => message.row && message.table === 'horizons');
        assert.deepEqual(
            horizons.map(({ index }) => index),
            posted.map((_, i) => i),
            name,
        );
        assert.deepEqual(
            horizons.map(({ rises }) => rises),
            posted,
            name,
        );
        assert.deepEqual(
            messages.slice(rates.length + horizons.length).map(({ index, rises }) => [index, rises]),
            later,
            name,
        );
    }
});
