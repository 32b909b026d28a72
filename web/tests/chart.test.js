// The chart as it is drawn: in every pixel column the lowest and the highest point drawn
// are the least and the greatest balance of the months that column shows, checked against
// the schedule's every month (calc.js over the site's WebAssembly module), on accounts whose
// balance curves, swings and saw-tooths; and the scale's figures.
//
//   node --test web/tests/chart.test.js   (CORVANE_CALC_WASM: the module; default: the site's)
import assert from 'node:assert/strict';
import path from 'node:path';
import process from 'node:process';
import { before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { loadCalc } from '../calc.js';
import { axisText, balanceAxis, drawChart, kMargin, niceStep } from '../chart.js';

const wasmUrl = process.env.CORVANE_CALC_WASM
    ? pathToFileURL(path.resolve(process.env.CORVANE_CALC_WASM))
    : new URL('../../build/web/site/corvane_calc.wasm', import.meta.url);

let calc;
before(async () => {
    calc = await loadCalc(wasmUrl);
});

const kColors = { grid: 'grid', muted: 'muted', payment: 'payment', drawdown: 'drawdown', breakEven: 'break-even' };

// A canvas whose context keeps the rectangles filled in the phases' colours.
function recordingCanvas(width, height) {
    const bars = [];
    const context = {
        fillStyle: '',
        fillRect(x, y, w, h) {
            if (this.fillStyle === 'payment' || this.fillStyle === 'drawdown')
                bars.push({ color: this.fillStyle, x, y, w, h });
        },
        measureText: () => ({ width: 10 }),
    };
    for (const name of [
        'clearRect',
        'beginPath',
        'moveTo',
        'lineTo',
        'stroke',
        'fillText',
        'setLineDash',
        'arc',
        'fill',
    ]) {
        context[name] = () => {};
    }
    return { canvas: { width, height, getContext: () => context }, bars };
}

test('every pixel column is drawn from the least to the greatest balance of its months', () => {
    const accounts = [
        ['1000', '10', '24.93', '2.8'], // a curve the calculation takes as one run of 416 months
        ['1000', '10', '24.93', '-2399'], // a balance that swings every month
        ['5000', '40', '100', '3.5'], // saw-teeth of payment years
        ['1000', '1', '75', '0'], // thirteen months on hundreds of pixels
    ];
    for (const texts of accounts) {
        for (const plotWidth of [300, 755]) {
            const chart = calc.chartOfAccount(...texts, plotWidth);
            const schedule = calc.runSchedule(...texts);
            const height = 400;
            const { canvas, bars } = recordingCanvas(kMargin.left + plotWidth + kMargin.right, height);
            drawChart(canvas, {
                chart,
                plotWidth,
                breakEvenText: '',
                noticeDue: false,
                colors: kColors,
                ratio: 1,
                font: 'sans-serif',
            });
            // Back from the canvas to balances: the bar's ends less half the line's width.
            const { low, high } = balanceAxis(chart);
            const plotHeight = height - kMargin.top - kMargin.bottom;
            const balanceAt = (y) => low + ((kMargin.top + plotHeight - y) / plotHeight) * (high - low);
            const half = 1; // the line is 2 pixels wide at a ratio of 1
            const total = schedule.length;
            for (const bar of bars) {
                const x = bar.x - kMargin.left;
                const first = Math.max(1, Math.ceil((x * total) / plotWidth));
                const last = Math.min(total, Math.floor(((x + 1) * total) / plotWidth) + 1);
                let least = Infinity;
                let greatest = -Infinity;
                for (let m = first; m <= last; m++) {
                    if ((schedule.phase[m - 1] === calc.codes.phasePayment) !== (bar.color === 'payment')) continue;
                    least = Math.min(least, schedule.balance[m - 1]);
                    greatest = Math.max(greatest, schedule.balance[m - 1]);
                }
                const where = `${texts} on ${plotWidth} pixels, column ${x} (months ${first} to ${last}), ${bar.color}`;
                const drawnHigh = balanceAt(bar.y + half);
                const drawnLow = balanceAt(bar.y + bar.h - half);
                const tolerance = (high - low) * 1e-9;
                assert.ok(
                    Math.abs(drawnHigh - greatest) <= tolerance,
                    `${where}: drawn up to ${drawnHigh}, greatest month ${greatest}`,
                );
                assert.ok(
                    Math.abs(drawnLow - least) <= tolerance,
                    `${where}: drawn down to ${drawnLow}, least month ${least}`,
                );
            }
            const columns = new Set(bars.map((bar) => bar.x));
            assert.equal(columns.size, plotWidth, `${texts}: a bar in every column`);
        }
    }
});

test('the scale: nice steps, short figures, a range from the finite balances and 0', () => {
    for (const [span, parts, step] of [
        [10000, 4, 5000],
        [0.3, 4, 0.1],
        [7, 4, 2],
        [1, 4, 0.5],
        [8, 4, 2],
    ]) {
        assert.equal(niceStep(span, parts), step, `${span} in ${parts}`);
    }
    for (const [value, text] of [
        [0, '0'],
        [12000, '12000'],
        [1.5e7, '1.5e7'],
        [0.25, '0.25'],
        [-2e-5, '-2e-5'],
        [1e6, '1e6'],
        [0.001, '0.001'],
    ]) {
        assert.equal(axisText(value), text);
    }
    const columns = (values) => Float32Array.from(values);
    const chart = {
        paymentLeast: columns([100, NaN]),
        paymentGreatest: columns([900, NaN]),
        drawdownLeast: columns([NaN, -Infinity]),
        drawdownGreatest: columns([NaN, 9000]),
    };
    assert.deepEqual(balanceAxis(chart), { low: 0, high: 10000, step: 5000 });
    const negative = { ...chart, paymentLeast: columns([-30, NaN]), drawdownGreatest: columns([NaN, Infinity]) };
    assert.deepEqual(balanceAxis(negative), { low: -500, high: 1000, step: 500 });
    // The greatest balance is not the last: a drawdown falls.
    const falling = { ...chart, drawdownLeast: columns([NaN, 100]), drawdownGreatest: columns([NaN, 200]) };
    assert.deepEqual(balanceAxis(falling), { low: 0, high: 1000, step: 500 });
    // An account that stays at 0 still has a scale.
    const flat = {
        paymentLeast: columns([0]),
        paymentGreatest: columns([0]),
        drawdownLeast: columns([0]),
        drawdownGreatest: columns([0]),
    };
    assert.deepEqual(balanceAxis(flat), { low: 0, high: 1, step: 0.5 });
});
