import { test } from 'node:test';
import assert from 'node:assert/strict';

import { finiteRange, kDrawdown, kDrawdownBit, kPayment, kPaymentBit, thinSchedule } from '../chart_thin.js';

// A schedule from rows [months, phase, balance], months counted on from 1.
function schedule(rows) {
    const count = rows.length;
    const s = {
        count,
        lastMonth: new Float64Array(count),
        months: new Float64Array(count),
        phase: new Uint8Array(count),
        balance: new Float32Array(count),
    };
    let month = 0;
    rows.forEach(([months, phase, balance], i) => {
        month += months;
        s.lastMonth[i] = month;
        s.months[i] = months;
        s.phase[i] = phase;
        s.balance[i] = balance;
    });
    return s;
}

// A seeded generator, so that a failure can be replayed.
function random(seed) {
    return () => {
        seed = (seed * 1103515245 + 12345) >>> 0;
        return seed / 2 ** 32;
    };
}

test('a million single months: every column holds exactly its rows\' extremes', () => {
    const seed = 20;
    const next = random(seed);
    const count = 1_000_000;
    const rows = [];
    for (let i = 0; i < count; ++i) {
        const spike = next() < 0.0001 ? (next() < 0.5 ? -1e6 : 1e6) : 0;
        rows.push([1, i < 120_000 ? kPayment : kDrawdown, 1000 * next() + spike]);
    }
    rows[777_777][2] = 5e7; // the one greatest balance
    rows[3][2] = -5e7; // the one least
    const s = schedule(rows);
    const width = 317;
    const pieces = thinSchedule(s, width);
    assert.equal(pieces.length, width, `seed ${seed}`);
    const expected = Array.from({ length: width }, () => ({ min: Infinity, max: -Infinity, first: null, last: null }));
    for (let i = 0; i < count; ++i) {
        const x = Math.floor((s.lastMonth[i] - 1) * width / count);
        const e = expected[x];
        e.min = Math.min(e.min, s.balance[i]);
        e.max = Math.max(e.max, s.balance[i]);
        e.first ??= s.balance[i];
        e.last = s.balance[i];
    }
    pieces.forEach((piece, x) => {
        assert.equal(piece.kind, 'column');
        assert.equal(piece.x, x);
        const { min, max, first, last } = piece;
        assert.deepEqual({ min, max, first, last }, expected[x], `column ${x}, seed ${seed}`);
    });
    assert.deepEqual(finiteRange(pieces), { low: Math.fround(-5e7), high: Math.fround(5e7) });
    const phaseOf = (x) => pieces[x].phases;
    assert.equal(phaseOf(0), kPaymentBit);
    assert.equal(phaseOf(Math.floor(119_999 * width / count)), kPaymentBit | kDrawdownBit, 'the column where the phases meet');
    assert.equal(phaseOf(width - 1), kDrawdownBit);
});

test('runs of months are drawn as the runs they are', () => {
    // 120 payment months, then a run of a billion months creeping down, then 3 months.
    const rows = [];
    for (let i = 1; i <= 120; ++i) rows.push([1, kPayment, 100 * i]);
    rows.push([1e9, kDrawdown, 50]);
    rows.push([1, kDrawdown, 40], [1, kDrawdown, 30], [1, kDrawdown, 20]);
    const total = 120 + 1e9 + 3;
    const width = 400;
    const pieces = thinSchedule(schedule(rows), width);
    assert.equal(pieces.length, 3);
    const [payments, run, last] = pieces;
    assert.deepEqual(payments, { kind: 'column', x: 0, min: 100, max: 12000, first: 100, last: 12000, phases: kPaymentBit });
    assert.deepEqual(run, { kind: 'run', x0: 120 * width / total, x1: (120 + 1e9) * width / total, from: 12000, to: 50, phase: kDrawdownBit });
    assert.deepEqual(last, { kind: 'column', x: width - 1, min: 20, max: 40, first: 40, last: 20, phases: kDrawdownBit });
});

test('short schedules, runs inside one column, the first row a run, odd balances', () => {
    const rows = [
        // name, rows, width, expected pieces (columns as [x, min, max, first, last], runs as objects)
        ['fewer months than pixels: a column each', [[1, kPayment, 925], [1, kPayment, 850], [1, kDrawdown, 25]], 6,
            [[0, 925, 925, 925, 925], [2, 850, 850, 850, 850], [4, 25, 25, 25, 25]]],
        ['a run inside one column is one more value of it', [[1, kPayment, 5], [3, kDrawdown, 2], [1, kDrawdown, 9]], 1,
            [[0, 2, 9, 5, 9]]],
        ['a first row that is a run starts from the empty account', [[10, kDrawdown, 7]], 5,
            [{ kind: 'run', x0: 0, x1: 5, from: 0, to: 7, phase: kDrawdownBit }]],
        ['NaN takes no part; infinities do', [[1, kDrawdown, NaN], [1, kDrawdown, Infinity], [1, kDrawdown, 3]], 1,
            [[0, 3, Infinity, Infinity, 3]]],
        ['a column of NaNs', [[1, kDrawdown, NaN]], 1, [[0, NaN, NaN, NaN, NaN]]],
        ['no rows', [], 10, []],
    ];
    for (const [name, scheduleRows, width, expected] of rows) {
        const pieces = thinSchedule(schedule(scheduleRows), width).map((p) =>
            p.kind === 'column' ? [p.x, p.min, p.max, p.first, p.last] : p);
        assert.deepEqual(pieces, expected, name);
    }
    assert.deepEqual(finiteRange(thinSchedule(schedule([[1, kDrawdown, NaN]]), 3)), { low: 0, high: 0 });
});
