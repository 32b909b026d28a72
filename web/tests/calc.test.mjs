// calc.js's own behaviour under Node: loading the module from each kind of source, texts
// crossing as UTF-8, the schedule's columns and CSV, the chart's columns, what the policy
// returns, and calls that leave the module's memory as they found it. (Its figures against the native build, on
// hundreds of thousands of lines: differential.mjs.)
//
//   node --test web/tests/        (CORVANE_CALC_WASM: the module; default: the build's)
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import process from 'node:process';
import { describe, it, before } from 'node:test';
import { pathToFileURL } from 'node:url';

import { CalcVersionError, loadCalc, RATE_EVERY, RATE_NONE, RATE_THRESHOLD } from '../calc.js';

const wasmUrl = process.env.CORVANE_CALC_WASM
    ? pathToFileURL(path.resolve(process.env.CORVANE_CALC_WASM))
    : new URL('../../build/wasm/web/wasm/corvane_calc.wasm', import.meta.url);

const bytes = (...values) => Uint8Array.from(values);
const text = (s) => new TextEncoder().encode(s);

let calc;
before(async () => {
    calc = await loadCalc(wasmUrl);
});

describe('loading', () => {
    it('takes a file URL, the bytes, a compiled module and a Response, with or without the wasm type', async () => {
        const wasm = await readFile(wasmUrl);
        const sources = {
            bytes: wasm,
            ArrayBuffer: wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength),
            module: await WebAssembly.compile(wasm),
            'Response (application/wasm)': new Response(wasm, { headers: { 'content-type': 'application/wasm' } }),
            'Response (no type)': new Response(wasm),
        };
        for (const [name, source] of Object.entries(sources)) {
            const loaded = await loadCalc(source);
            assert.equal(loaded.runBreakEven('1000', '10', '24.93', '2.8').breakEvenTime, '62年11月', name);
        }
    });

    it('refuses a failed response and a source of another kind', async () => {
        await assert.rejects(loadCalc(new Response('missing', { status: 404 })), /404/);
        await assert.rejects(loadCalc({}), TypeError);
    });

    it('goes only with a module of the version it asks for; a module too old to say is refused', async () => {
        const cmake = await readFile(new URL('../../CMakeLists.txt', import.meta.url), 'utf8');
        const projectVersion = /project\(corvane_calc VERSION (\S+)/.exec(cmake)[1];
        const wasm = await readFile(wasmUrl);
        assert.equal((await loadCalc(wasm, { version: projectVersion })).version, projectVersion);
        // A module without the export, as built before it had one: its name made another.
        const unnamed = Buffer.from(wasm);
        const at = unnamed.indexOf('corvane_version');
        assert.ok(at > 0 && unnamed.indexOf('corvane_version', at + 1) < 0, "the export's name, once");
        unnamed[at + 'corvane_version'.length - 1] = 'X'.charCodeAt(0);
        const rows = [
            // name, module, version asked for, the module's version in the error
            ['another version', wasm, '0.0.1', projectVersion],
            ['a module too old to say', unnamed, projectVersion, null],
        ];
        for (const [name, module, version, moduleVersion] of rows) {
            await assert.rejects(loadCalc(module, { version }), (error) => {
                assert.ok(error instanceof CalcVersionError, name);
                assert.deepEqual([error.moduleVersion, error.expected], [moduleVersion, version], name);
                return true;
            });
        }
        assert.equal(
            (await loadCalc(unnamed, { version: null })).runBreakEven('1000', '10', '24.93', '2.8').breakEvenTime,
            '62年11月',
            'no version asked for: any module',
        );
    });

    it('needs no WASI of the host: its imports are the stubs calc.js gives', async () => {
        const module = await WebAssembly.compile(await readFile(wasmUrl));
        for (const { module: from, name } of WebAssembly.Module.imports(module)) {
            assert.ok(['wasi_snapshot_preview1', 'corvane'].includes(from), `${from}.${name}`);
        }
    });
});

describe('runBreakEven', () => {
    const cases = [
        {
            name: 'the defaults',
            input: ['1000', '10', '24.93', '2.8'],
            expected: {
                totalReceived: '18822.2',
                balance: '2.99671',
                breakEvenTime: '62年11月',
                checkEquation: '755*24.93+2.99671=18825.14710283',
                noticeDue: false,
            },
        },
        {
            name: 'no payout: the hundred-year notice',
            input: ['1000', '10', '0', '2.8'],
            expected: {
                totalReceived: '0',
                balance: '144994',
                breakEvenTime: '100年',
                checkEquation: '1200*0+144994=144994.328125',
                noticeDue: true,
            },
        },
        {
            name: 'payment years past the horizon, no interest',
            input: ['1000', '120', '24.93', ''],
            expected: {
                totalReceived: '119988',
                balance: '13.239',
                breakEvenTime: '401年1月',
                checkEquation: '4813*24.93+13.239=120001.3327866',
                noticeDue: false,
            },
        },
        {
            name: 'empty boxes',
            input: ['', '', '', ''],
            expected: {
                totalReceived: '0',
                balance: '0',
                breakEvenTime: '0年',
                checkEquation: '0*0+0=0',
                noticeDue: false,
            },
        },
        {
            name: 'full-width digits, read as their ASCII forms',
            input: ['１０００', '１０', '２４．９３', '２．８'],
            expected: {
                totalReceived: '18822.2',
                balance: '2.99671',
                breakEvenTime: '62年11月',
                checkEquation: '755*24.93+2.99671=18825.14710283',
                noticeDue: false,
            },
        },
    ];
    for (const { name, input, expected } of cases) {
        it(name, () => assert.deepEqual(calc.runBreakEven(...input), expected));
    }
});

describe('texts crossing as UTF-8', () => {
    const cases = [
        { name: 'a plain number', input: '007', integer: '7', real: '7' },
        { name: 'full-width digits are no digits for the boxes', input: '１２', integer: '', real: '' },
        { name: 'CJK after the number', input: '24.931234元', integer: '24', real: '24.9312' },
        { name: 'a NUL ends the number, not the text', input: '12\u00003', integer: '12', real: '12' },
        { name: 'a lone surrogate is sent as U+FFFD', input: '\uD80012', integer: '', real: '' },
        {
            name: 'invalid UTF-8 bytes cross unchanged',
            input: bytes(0x31, 0x32, 0xff, 0x33),
            integer: '12',
            real: '12',
        },
        { name: 'a cut sequence, then digits', input: bytes(0xef, 0xbc, 0x31), integer: '', real: '' },
        { name: 'NULs before the number', input: bytes(0x00, 0x35), integer: '', real: '' },
        { name: 'only the bytes of the view', input: text('123456').subarray(1, 3), integer: '23', real: '23' },
        { name: 'a million digits', input: `0.${'3'.repeat(1_000_000)}`, integer: '', real: '0.333333' },
    ];
    for (const { name, input, integer, real } of cases) {
        it(name, () => {
            assert.equal(calc.normalizeIntegerInput(input), integer);
            assert.equal(calc.normalizeRealInput(input), real);
        });
    }

    it('takes the same bytes as a string or as a Uint8Array', () => {
        const input = ['１０００', '１０', '２４．９３', '２．８'];
        assert.deepEqual(calc.runBreakEven(...input.map(text)), calc.runBreakEven(...input));
    });
});

describe('the schedule', () => {
    it('gives the rows of corvane-calc-cli --schedule, as columns and as its CSV', () => {
        const schedule = calc.runSchedule('1000', '1', '75', '0');
        assert.equal(schedule.length, 13);
        assert.ok(schedule.lastMonth instanceof BigInt64Array && schedule.months instanceof BigInt64Array);
        assert.ok(schedule.phase instanceof Uint8Array && schedule.balance instanceof Float32Array);
        assert.deepEqual(
            [schedule.lastMonth[12], schedule.months[12], schedule.phase[12], schedule.balance[12]],
            [13n, 1n, calc.codes.phaseDrawdown, 25],
        );
        assert.equal(schedule.phase[11], calc.codes.phasePayment);
        assert.deepEqual(schedule.result, calc.runBreakEven('1000', '1', '75', '0'));
        const rows = Array.from({ length: 12 }, (_, i) => `${i + 1},payment,${925 - 75 * i},1\n`);
        assert.equal(calc.scheduleCsv(schedule), `month,phase,balance,months\n${rows.join('')}13,drawdown,25,1\n`);
    });

    it('crosses in batches without a gap: every row starts where the one before ended', () => {
        // 1000 payment years: 12,000 payment months and the drawdown, in several batches.
        const schedule = calc.runSchedule('1000', '1000', '24.93', '2.8');
        assert.ok(schedule.length > 2 * 4096, `${schedule.length} rows`);
        let month = 0n;
        for (let i = 0; i < schedule.length; i++) {
            month += schedule.months[i];
            assert.equal(schedule.lastMonth[i], month, `row ${i}`);
        }
        const pieces = [...calc.scheduleCsvPieces(schedule, 1000)];
        assert.equal(pieces.join(''), calc.scheduleCsv(schedule));
        assert.equal(calc.balanceText(schedule, 0), calc.singleTexts([schedule.balance[0]])[0]);
    });

    it('has a row for every month up to 1,200,000 months, the months inside runs included', () => {
        // The defaults: months 131 to 546 are one run of the calculation.
        const schedule = calc.runSchedule('1000', '10', '24.93', '2.8');
        assert.equal(schedule.length, 755);
        assert.ok(schedule.months.every((m) => m === 1n));
        assert.equal(calc.balanceText(schedule, 299), '6985.29');
    });

    it('takes runs of months as one row beyond 1,200,000 months', () => {
        const schedule = calc.runSchedule('0', '-658067457', '-24', '0');
        assert.ok(schedule.months.some((m) => m > 1n));
    });

    it('writes Single texts as the results do', () => {
        assert.deepEqual(calc.singleTexts([24.93, 1234567, -Infinity, NaN, 1e-45, 0]), [
            '24.93',
            '1.23457e+006',
            '-1.#INF',
            '1.#QNAN',
            '0',
            '0',
        ]);
        assert.equal(calc.singleTexts(new Float32Array(70000).fill(1.5)).length, 70000);
    });
});

describe('what the policy returns', () => {
    it('gives the rate for a horizon with its fields, as corvane-calc-cli --rate-for writes them', () => {
        const r = calc.rateForHorizon('1000', '10', '24.93', 600, '2');
        assert.deepEqual(r, {
            kind: RATE_THRESHOLD,
            rate: '2.1994395',
            ratePercent: '2.20%',
            effectivePercent: '2.22%',
            realPercent: '0.22%',
            breakEvenTime: '50年',
            irr: '2.193790548414',
            irrPercent: '2.19%',
            irrEffectivePercent: '2.22%',
            irrRealPercent: '0.21%',
            line: '2.1994395\t2.20%\t2.22%\t0.22%\t50年\t2.193790548414\t2.19%\t2.22%\t0.21%',
        });
        // The rate's own text breaks even within the 600 months: 50 years from the first premium.
        assert.equal(calc.runBreakEven('1000', '10', '24.93', r.rate).breakEvenTime, '50年');
        assert.equal(calc.rateForHorizon('1000', '10', '24.93', 480n).rate, '1.2264206');
        assert.equal(calc.rateForHorizon('1000', '10', '24.93', 100).kind, RATE_NONE);
        assert.equal(calc.rateForHorizon('1000', '10', '1e6', 480).kind, RATE_EVERY);
        // Horizons beyond 2^40 months are all alike; a month count is a whole number.
        assert.deepEqual(
            calc.rateForHorizon('1000', '10', '24.93', 2 ** 40),
            calc.rateForHorizon('1000', '10', '24.93', Number.MAX_SAFE_INTEGER),
        );
        for (const months of [1.5, NaN, Infinity, '600', undefined]) {
            assert.throws(() => calc.rateForHorizon('1000', '10', '24.93', months), RangeError, String(months));
        }
    });

    it('hands each row of a table on as soon as it is found, in order, and returns them all', () => {
        const seen = [];
        const rows = calc.horizonTable('1000', '10', '24.93', { horizon: 612, age: '30', inflation: '2' }, (row) =>
            seen.push(row),
        );
        assert.deepEqual(seen, rows);
        assert.deepEqual(
            rows.map((row) => row.months),
            [180, 240, 300, 360, 420, 480, 540, 600, 612, 660, 720, 780, 840],
        );
        assert.deepEqual(
            rows.filter((row) => row.typed).map((row) => row.months),
            [612],
        );
        const at600 = rows[7];
        assert.deepEqual(
            [at600.payoutYears, at600.age, at600.rate, at600.realPercent],
            ['40年', '80岁', '2.1994395', '0.22%'],
        );
        assert.equal(calc.horizonTable('1000', '10', '24.93').length, 12);
        assert.equal(calc.horizonTable('1000', '10', '24.93', { age: '' })[0].age, '');

        const rates = [];
        calc.rateTable('1000', '10', '24.93', '2.8', (row) => rates.push(row.rate + (row.typed ? '*' : '')));
        assert.deepEqual(rates, [
            '1',
            '1.25',
            '1.5',
            '1.75',
            '2',
            '2.25',
            '2.5',
            '2.75',
            '2.8*',
            '3',
            '3.25',
            '3.5',
            '3.75',
            '4',
        ]);
        const row = calc.rateTable('1000', '10', '24.93', '2.8')[8];
        assert.deepEqual(row.result, calc.runBreakEven('1000', '10', '24.93', '2.8'));
        assert.equal(row.line, '2.8\t1\t18822.2\t2.99671\t62年11月\t755*24.93+2.99671=18825.14710283\t0');
    });

    it('throws what a row handler throws once the table is done, and goes on working', () => {
        let calls = 0;
        assert.throws(
            () =>
                calc.rateTable('1000', '10', '24.93', '2.8', () => {
                    calls++;
                    throw new Error('no room for the row');
                }),
            /no room for the row/,
        );
        assert.equal(calls, 1);
        assert.equal(calc.rateTable('1000', '10', '24.93', '2.8').length, 14);
    });

    it('takes texts of every kind in the boxes, the age and the inflation', () => {
        const rows = calc.horizonTable(bytes(0x31, 0xff, 0x00), '１０', '\uD800', { age: 'x', inflation: '1e999' });
        assert.equal(rows.length, 12);
        assert.ok(rows.every((r) => r.age === ''));
        assert.equal(calc.rateTable('', '', '', '').length, 14);
    });
});

describe('the chart', () => {
    // Each column against the schedule's every month: the months whose span on the axis
    // meets the column, their least and greatest balance by phase.
    function expectColumns(texts, width) {
        const chart = calc.chartOfAccount(...texts, width);
        const schedule = calc.runSchedule(...texts);
        const total = schedule.length;
        assert.equal(chart.totalMonths, total, `${texts}: the schedule's months`);
        assert.equal(chart.length, total === 0 ? 0 : width);
        for (let x = 0; x < chart.length; x++) {
            const first = Math.max(1, Math.ceil((x * total) / width));
            const last = Math.min(total, Math.floor(((x + 1) * total) / width) + 1);
            const range = { payment: [NaN, NaN], drawdown: [NaN, NaN] };
            for (let m = first; m <= last; m++) {
                const value = schedule.balance[m - 1];
                if (Number.isNaN(value)) continue;
                const r = range[schedule.phase[m - 1] === calc.codes.phasePayment ? 'payment' : 'drawdown'];
                if (!(value >= r[0])) r[0] = value;
                if (!(value <= r[1])) r[1] = value;
            }
            const where = `${texts} on ${width} columns, column ${x} (months ${first} to ${last})`;
            // Equal values (+0 and -0 alike), or both not a number.
            const same = ([a, b], [c, d]) => (a === c || (a !== a && c !== c)) && (b === d || (b !== b && d !== d));
            assert.ok(same([chart.paymentLeast[x], chart.paymentGreatest[x]], range.payment), `${where}: payment`);
            assert.ok(same([chart.drawdownLeast[x], chart.drawdownGreatest[x]], range.drawdown), `${where}: drawdown`);
            const phases =
                (first <= chart.paymentMonths ? calc.codes.chartPayment : 0) |
                (last > chart.paymentMonths ? calc.codes.chartDrawdown : 0);
            assert.equal(chart.phases[x], phases, where);
        }
    }

    it('holds in every column the least and greatest balance of its months, where the balance curves', () => {
        const inputs = [
            ['1000', '10', '24.93', '2.8'], // a curve the calculation takes as one run
            ['1000', '10', '24.93', '-2399'], // a swing in every month
            ['5000', '40', '100', '3.5'], // saw-teeth of payment years
            ['0', '-2000', '-1', '0.5'], // growth to infinity
            ['1000', '10', '1e39', '-2500'], // an infinite payout, then NaNs
            ['', '', '', ''], // no month
        ];
        for (const texts of inputs) {
            for (const width of [1, 7, 360, 755, 1080]) expectColumns(texts, width);
        }
    });

    it("tells the months of accounts beyond the schedule's limit", () => {
        const chart = calc.chartOfAccount('1000', '2147483647', '24.93', '2.8', 1080);
        assert.equal(chart.totalMonths, 12 * 2147483647 + 2);
        assert.equal(chart.paymentMonths, 12 * 2147483647);
        assert.equal(chart.lastBalance, Infinity);
        assert.equal(chart.paymentGreatest[chart.length - 1], Infinity);
        assert.ok(chart.paymentLeast[0] > 0 && chart.paymentLeast[0] < 1000, 'the first months are finite');
    });
});

describe('memory', () => {
    it('stays the same size over many calls: nothing is kept from one call to the next', () => {
        const huge = `1${'0'.repeat(1_000_000)}`;
        const calls = () => {
            calc.runBreakEven(huge, huge, huge, huge);
            calc.runSchedule('1000', '1000', '24.93', '2.8');
            calc.scheduleCsv(calc.runSchedule('1000', '2', '24.93', '2.8'));
            calc.horizonTable('1000', '10', '24.93', { horizon: 612, age: '30', inflation: '2' });
            calc.rateTable(huge, '10', '24.93', huge);
            try {
                calc.rateTable('1000', '10', '24.93', '2.8', () => {
                    throw new Error('stop');
                });
            } catch {
                /* thrown once the table is done */
            }
            calc.chartOfAccount('1000', '10', '24.93', '2.8', 16384);
            for (let i = 0; i < 2000; i++) {
                calc.runBreakEven(String(i), '10', '24.93', bytes(0x32, 0xff, 0x00));
                calc.normalizeIntegerInput(`${i}元`);
                calc.normalizeRealInput(String(i / 7));
                if (i % 20 === 0) calc.rateForHorizon(String(i), '10', '24.93', 600 + i);
            }
        };
        calls(); // the memory grows to what the largest call needs
        const size = calc.memoryBytes;
        for (let round = 0; round < 5; round++) calls();
        assert.equal(calc.memoryBytes, size);
    });
});
