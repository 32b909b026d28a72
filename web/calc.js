// The window's calculation in the browser and in Node (18 and later): loads
// corvane_calc.wasm (the calculation built for WebAssembly, web/wasm/calc_api.cpp) and
// offers its functions on JavaScript strings. A plain ES module: no bundler, no Node-only
// import at the top, so it also runs in a module Web Worker.
//
//   import { loadCalc } from './calc.js';
//   const calc = await loadCalc();            // corvane_calc.wasm beside this file
//   calc.runBreakEven('1000', '10', '24.93', '2.8');
//   // -> { totalReceived: '18822.2', balance: '2.99671', breakEvenTime: '62年11月',
//   //      checkEquation: '755*24.93+2.99671=18825.14710283', noticeDue: false }
//   calc.normalizeIntegerInput('007');        // -> '7'
//   calc.normalizeRealInput('24.931234');     // -> '24.9312'
//   calc.rateForHorizon('1000', '10', '24.93', 600).rate;   // -> '2.1994395'
//   calc.horizonTable('1000', '10', '24.93', { age: '30' }, (row) => show(row));
//   calc.rateTable('1000', '10', '24.93', '2.8', (row) => show(row));
//
// Texts go in as strings (sent as UTF-8; a lone surrogate becomes U+FFFD, as TextEncoder
// does) or as Uint8Array bytes, which cross unchanged, invalid UTF-8 and NULs included.
// Every call is independent of the ones before: whatever it takes in the module's memory is
// given back before it returns.
//
// This file and the module go together: the module says the project version it was built
// from, and loadCalc refuses one of another version than this file (a CalcVersionError),
// so that a stale copy of either never gives other figures.

// The project's version, written in by scripts/build_web.sh. Left as it stands in the source
// tree, where the caller pairs this file with the module of the same tree (or names the
// version: loadCalc's `version`).
const kVersion = '@VERSION@';
const kBuiltVersion = kVersion === '@' + 'VERSION@' ? null : kVersion;

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

const kBatchValues = 65536; // Single texts made per call into the module

// The module imports a few WASI functions, for the C library's output on a failure it
// never reaches: stubs that drop the output, so that the same module runs in a browser.
function wasiStubs(memory) {
    const kBadFileDescriptor = 8;
    return {
        fd_write(fd, iovs, iovsLength, writtenPtr) {
            const view = new DataView(memory().buffer);
            let written = 0;
            for (let i = 0; i < iovsLength; i++) written += view.getUint32(iovs + 8 * i + 4, true);
            view.setUint32(writtenPtr, written, true);
            return 0;
        },
        fd_close: () => 0,
        fd_seek: () => kBadFileDescriptor,
        fd_fdstat_get: () => kBadFileDescriptor,
        environ_sizes_get(countPtr, sizePtr) {
            const view = new DataView(memory().buffer);
            view.setUint32(countPtr, 0, true);
            view.setUint32(sizePtr, 0, true);
            return 0;
        },
        environ_get: () => 0,
        proc_exit(code) {
            throw new Error(`corvane_calc.wasm exited with status ${code}`);
        },
    };
}

function isNodeFileUrl(url) {
    return url.protocol === 'file:' && typeof process === 'object' && process.versions?.node;
}

// The module's bytes or compiled module from `source`: a URL (or its text), a Response,
// an ArrayBuffer or typed array, or a WebAssembly.Module.
async function instantiate(source, imports) {
    if (source instanceof WebAssembly.Module) return WebAssembly.instantiate(source, imports);
    if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
        return (await WebAssembly.instantiate(source, imports)).instance;
    }
    if (typeof source === 'string' || source instanceof URL) {
        const url = new URL(source, import.meta.url);
        if (isNodeFileUrl(url)) {
            const { readFile } = await import('node:fs/promises');
            return (await WebAssembly.instantiate(await readFile(url), imports)).instance;
        }
        source = await fetch(url);
    }
    if (typeof Response === 'function' && source instanceof Response) {
        if (!source.ok) throw new Error(`corvane_calc.wasm: ${source.status} ${source.statusText}`);
        if (typeof WebAssembly.instantiateStreaming === 'function') {
            // A server that sends the module without the application/wasm type fails the
            // streaming compile: the bytes are compiled as they are then.
            try {
                return (await WebAssembly.instantiateStreaming(source.clone(), imports)).instance;
            } catch (error) {
                if (!(error instanceof TypeError)) throw error;
            }
        }
        return (await WebAssembly.instantiate(await source.arrayBuffer(), imports)).instance;
    }
    throw new TypeError('loadCalc: give a URL, a Response, the bytes or a WebAssembly.Module');
}

// A module of another version than the one asked for (or one too old to say its version):
// its functions may differ or compute otherwise.
export class CalcVersionError extends Error {
    constructor(moduleVersion, expected) {
        super(`corvane_calc.wasm is version ${moduleVersion ?? '(unknown)'}, calc.js is version ${expected}`);
        this.name = 'CalcVersionError';
        this.moduleVersion = moduleVersion;
        this.expected = expected;
    }
}

// The kinds of a horizon's rate, as calc::HorizonRate::Kind: the first field of its line is
// the rate's text, or one of these words.
export const RATE_THRESHOLD = 'threshold';
export const RATE_EVERY = 'everyRate';
export const RATE_NONE = 'noRate';
const kindOfRateField = { none: RATE_NONE, all: RATE_EVERY };

class Calc {
    #exports;
    #rows = null; // the schedule being received
    #onTableRow = null; // takes each line of the table being received
    #tableError = null; // what the caller's row handler threw, thrown once the table is done

    constructor(exports) {
        this.#exports = exports;
        this.codes = Object.freeze({
            phasePayment: exports.corvane_phase_payment(),
            phaseDrawdown: exports.corvane_phase_drawdown(),
            chartPayment: exports.corvane_chart_payment_bit(),
            chartDrawdown: exports.corvane_chart_drawdown_bit(),
        });
    }

    // The codes that cross as numbers, as the module gives them (they are set there, once):
    // a schedule's `phase` (phasePayment, phaseDrawdown: calc::AccountPhase's codes, which the
    // module writes and reads back; the CSV's phase names are its) and the bits of a chart
    // column's `phases` (chartPayment, chartDrawdown).
    codes;

    // The four results of the break-even calculation on the four box texts.
    runBreakEven(premium, years, payout, rate) {
        return this.#withTexts([premium, years, payout, rate], (args) =>
            resultOf(this.#takeText(this.#exports.corvane_run_break_even(...args))),
        );
    }

    // The rewrite of the premium and payment-years boxes when they are left.
    normalizeIntegerInput(text) {
        return this.#withTexts([text], (args) =>
            this.#takeText(this.#exports.corvane_normalize_integer_input(...args)),
        );
    }

    // The rewrite of the payout and rate boxes when they are left.
    normalizeRealInput(text) {
        return this.#withTexts([text], (args) => this.#takeText(this.#exports.corvane_normalize_real_input(...args)));
    }

    // runBreakEven with the account month by month, the rows of `corvane-calc-cli
    // --schedule` as columns: row i covers months[i] months (1 for every row where the whole
    // account covers at most 1,200,000 months; beyond, 1 or a run the calculation takes at
    // once) and ends with month lastMonth[i] (months counted from 1), in the phase
    // phase[i] (codes.phasePayment or codes.phaseDrawdown), with the balance balance[i] at its end.
    // Months are exact 64-bit integers (Number(lastMonth[i]) for drawing).
    //   -> { result: {...as runBreakEven}, length, lastMonth: BigInt64Array,
    //        months: BigInt64Array, phase: Uint8Array, balance: Float32Array }
    runSchedule(premium, years, payout, rate) {
        const rows = newRows();
        this.#rows = rows;
        try {
            const result = this.#withTexts([premium, years, payout, rate], (args) =>
                resultOf(this.#takeText(this.#exports.corvane_run_schedule(...args))),
            );
            const n = rows.length;
            return {
                result,
                length: n,
                lastMonth: rows.lastMonth.slice(0, n),
                months: rows.months.slice(0, n),
                phase: rows.phase.slice(0, n),
                balance: rows.balance.slice(0, n),
            };
        } finally {
            this.#rows = null;
        }
    }

    // The account on a chart `columns` pixel columns wide (1 to 16384), as calc::chartOfAccount
    // draws it: month m spans [(m - 1) w / M, m w / M] of the axis (M = totalMonths), and each
    // column holds the least and the greatest balance, exactly, of every month whose span
    // meets it, by phase; NaN where the column shows no month of that phase with a balance
    // that is a number. `phases` has codes.chartPayment and codes.chartDrawdown set for the phases of
    // the months a column shows. An account with no month has no columns.
    //   -> { totalMonths, paymentMonths, lastBalance, length, paymentLeast, paymentGreatest,
    //        drawdownLeast, drawdownGreatest: Float32Array, phases: Uint8Array }
    chartOfAccount(premium, years, payout, rate, columns) {
        return this.#withTexts([premium, years, payout, rate], (args) => {
            const block = this.#exports.corvane_chart_of_account(...args, columns | 0);
            if (block === 0) throw new RangeError('corvane_calc.wasm: out of memory');
            try {
                const buffer = this.#exports.memory.buffer;
                const header = new DataView(buffer, block, 24);
                const n = header.getUint32(20, true);
                const ranges = new Float32Array(buffer, block + 24, 4 * n).slice();
                return {
                    totalMonths: Number(header.getBigInt64(0, true)),
                    paymentMonths: Number(header.getBigInt64(8, true)),
                    lastBalance: header.getFloat32(16, true),
                    length: n,
                    paymentLeast: ranges.subarray(0, n),
                    paymentGreatest: ranges.subarray(n, 2 * n),
                    drawdownLeast: ranges.subarray(2 * n, 3 * n),
                    drawdownGreatest: ranges.subarray(3 * n, 4 * n),
                    phases: new Uint8Array(buffer, block + 24 + 16 * n, n).slice(),
                };
            } finally {
                this.#exports.corvane_free(block);
            }
        });
    }

    // The Single texts of `values` (numbers or a Float32Array), as the results and the
    // schedule write them: singleTexts([24.93, Infinity]) -> ['24.93', '1.#INF'].
    singleTexts(values) {
        const floats = values instanceof Float32Array ? values : Float32Array.from(values);
        const texts = [];
        for (let start = 0; start < floats.length; start += kBatchValues) {
            const part = floats.subarray(start, Math.min(start + kBatchValues, floats.length));
            const ptr = this.#alloc(part.byteLength);
            try {
                new Float32Array(this.#exports.memory.buffer, ptr, part.length).set(part);
                const joined = this.#takeText(this.#exports.corvane_singles_to_text(ptr, part.length));
                const lines = joined.split('\n');
                lines.pop(); // after the last LF
                for (const line of lines) texts.push(line);
            } finally {
                this.#exports.corvane_free(ptr);
            }
        }
        return texts;
    }

    // The balance text of row i of a schedule, as the CSV has it.
    balanceText(schedule, i) {
        return this.singleTexts(schedule.balance.subarray(i, i + 1))[0];
    }

    // The CSV of a schedule in pieces (the header first, then up to `rowsPerPiece` rows a
    // piece), whose concatenation is byte for byte what `corvane-calc-cli --schedule` writes
    // (the module writes the rows, as the command-line program does):
    // new Blob([...calc.scheduleCsvPieces(s)], { type: 'text/csv;charset=utf-8' }).
    *scheduleCsvPieces(schedule, rowsPerPiece = kBatchValues) {
        yield this.#takeText(this.#exports.corvane_schedule_csv_header());
        for (let start = 0; start < schedule.length; start += rowsPerPiece) {
            yield this.#csvRows(schedule, start, Math.min(start + rowsPerPiece, schedule.length));
        }
    }

    // The CSV rows start to end - 1 of a schedule: its columns copied into the module's
    // memory, written there.
    #csvRows(schedule, start, end) {
        const n = end - start;
        const ptr = this.#alloc(21 * n); // two 64-bit columns, a Single's, a byte's
        try {
            const buffer = this.#exports.memory.buffer;
            new BigInt64Array(buffer, ptr, n).set(schedule.lastMonth.subarray(start, end));
            new BigInt64Array(buffer, ptr + 8 * n, n).set(schedule.months.subarray(start, end));
            new Float32Array(buffer, ptr + 16 * n, n).set(schedule.balance.subarray(start, end));
            new Uint8Array(buffer, ptr + 20 * n, n).set(schedule.phase.subarray(start, end));
            return this.#takeText(
                this.#exports.corvane_schedule_csv_rows(ptr, ptr + 8 * n, ptr + 16 * n, ptr + 20 * n, n),
            );
        } finally {
            this.#exports.corvane_free(ptr);
        }
    }

    // The whole CSV as one string (scheduleCsvPieces joined).
    scheduleCsv(schedule) {
        let csv = '';
        for (const piece of this.scheduleCsvPieces(schedule)) csv += piece;
        return csv;
    }

    // What the policy returns by a horizon: the rate at which the calculation on the first three
    // box texts breaks even within `months` months from the first premium (a whole Number or
    // BigInt; beyond +-2^40 all alike), with the internal rate of return of the same cash
    // flows; `inflation` (a text, read as the rate box is) adds them in real terms. The fields
    // of calc::horizonRateLine, a line of `corvane-calc-cli --rate-for`:
    //   -> { kind: RATE_THRESHOLD | RATE_EVERY | RATE_NONE, rate: '2.1994395' (or 'none',
    //        'all'), ratePercent: '2.20%', effectivePercent, realPercent, breakEvenTime: '50年',
    //        irr: '2.193790548414' (or 'none'), irrPercent, irrEffectivePercent,
    //        irrRealPercent, line }   (fields that do not apply are '')
    rateForHorizon(premium, years, payout, months, inflation = '') {
        const horizon = monthCount(months);
        return this.#withTexts([premium, years, payout, inflation], ([p, pn, y, yn, q, qn, i, iN]) =>
            horizonRateOf(this.#takeText(this.#exports.corvane_rate_for_horizon(p, pn, y, yn, q, qn, horizon, i, iN))),
        );
    }

    // The table of horizons (5 to 60 years of payout after the payment years, and `horizon`, a
    // month count from the first premium, where given), each row handed to `onRow` as soon as
    // it is found, then all of them returned. `age` (the age at the first premium) and
    // `inflation` are texts, read as the premium and the rate boxes are. The fields of
    // calc::horizonRowLine, a line of `corvane-calc-cli --horizon-table`:
    //   -> [{ months: 600, payoutYears: '40年', age: '80岁' (or ''), typed: false,
    //         ...as rateForHorizon }, ...]
    horizonTable(premium, years, payout, { horizon, age = '', inflation = '' } = {}, onRow) {
        const typed = horizon === undefined || horizon === null ? null : monthCount(horizon);
        return this.#receiveTable(horizonRowOf, onRow, () =>
            this.#withTexts([premium, years, payout, age, inflation], ([p, pn, y, yn, q, qn, a, an, i, iN]) =>
                this.#exports.corvane_horizon_table(
                    p,
                    pn,
                    y,
                    yn,
                    q,
                    qn,
                    typed === null ? 0 : 1,
                    typed ?? 0,
                    a,
                    an,
                    i,
                    iN,
                ),
            ),
        );
    }

    // The table of rates (1 % to 4 % in steps of 0.25 %, and the Single that `rate`, the rate
    // box's text, reads as), each row what runBreakEven gives for it, handed to `onRow` as soon
    // as it is computed, then all of them returned. A line of `corvane-calc-cli --rate-table`:
    //   -> [{ rate: '1.25', typed: false, result: {...as runBreakEven}, line }, ...]
    rateTable(premium, years, payout, rate, onRow) {
        return this.#receiveTable(rateRowOf, onRow, () =>
            this.#withTexts([premium, years, payout, rate], (args) => this.#exports.corvane_rate_table(...args)),
        );
    }

    // Called by the module with each row of a table, as its line of text.
    receiveTableRow(linePtr, size) {
        if (!this.#onTableRow || this.#tableError) return;
        const line = decoder.decode(new Uint8Array(this.#exports.memory.buffer, linePtr, size));
        try {
            this.#onTableRow(line);
        } catch (error) {
            this.#tableError = { error };
        }
    }

    // Runs `body`, which has the module send a table's lines; each is parsed with `parse`,
    // handed to `onRow` and kept. What `onRow` throws ends the handing on; it is thrown once
    // the module is done, so that the module always finishes its call.
    #receiveTable(parse, onRow, body) {
        const rows = [];
        this.#onTableRow = (line) => {
            const row = parse(line);
            rows.push(row);
            onRow?.(row);
        };
        this.#tableError = null;
        try {
            body();
        } finally {
            this.#onTableRow = null;
        }
        const failure = this.#tableError;
        this.#tableError = null;
        if (failure) throw failure.error;
        return rows;
    }

    // The project version the module was built from: '1.0.0'; null for a module too old to say.
    get version() {
        const version = this.#exports.corvane_version;
        return typeof version === 'function' ? this.#takeText(version()) : null;
    }

    // The module's memory in bytes, for tests that check that calls leave nothing behind.
    get memoryBytes() {
        return this.#exports.memory.buffer.byteLength;
    }

    // Called by the module with a batch of schedule rows, as columns in its memory.
    receiveRows(lastMonthPtr, monthsPtr, balancePtr, phasePtr, count) {
        const rows = this.#rows;
        if (!rows) return;
        const buffer = this.#exports.memory.buffer;
        rows.reserve(rows.length + count);
        rows.lastMonth.set(new BigInt64Array(buffer, lastMonthPtr, count), rows.length);
        rows.months.set(new BigInt64Array(buffer, monthsPtr, count), rows.length);
        rows.balance.set(new Float32Array(buffer, balancePtr, count), rows.length);
        rows.phase.set(new Uint8Array(buffer, phasePtr, count), rows.length);
        rows.length += count;
    }

    #alloc(size) {
        const ptr = this.#exports.corvane_alloc(size);
        if (ptr === 0) throw new RangeError('corvane_calc.wasm: out of memory');
        return ptr;
    }

    // Copies the texts into the module's memory, calls `body` with (pointer, length) for
    // each, and frees them again whatever happens.
    #withTexts(texts, body) {
        const pointers = [];
        try {
            const args = [];
            for (const text of texts) {
                const bytes = text instanceof Uint8Array ? text : encoder.encode(String(text ?? ''));
                const ptr = this.#alloc(bytes.length);
                pointers.push(ptr);
                new Uint8Array(this.#exports.memory.buffer, ptr, bytes.length).set(bytes);
                args.push(ptr, bytes.length);
            }
            return body(args);
        } finally {
            for (const ptr of pointers) this.#exports.corvane_free(ptr);
        }
    }

    // The text of a result block (its 32-bit length, then the bytes), which is freed.
    #takeText(block) {
        if (block === 0) throw new RangeError('corvane_calc.wasm: out of memory');
        try {
            const buffer = this.#exports.memory.buffer;
            const length = new DataView(buffer).getUint32(block, true);
            return decoder.decode(new Uint8Array(buffer, block + 4, length));
        } finally {
            this.#exports.corvane_free(block);
        }
    }
}

// A month count for the module, which takes it as a Double: a whole Number or a BigInt.
function monthCount(months) {
    const value = typeof months === 'bigint' ? Number(months) : months;
    if (!Number.isInteger(value)) throw new RangeError(`a month count must be a whole number, not ${months}`);
    return value;
}

// The fields of a --rate-for line, in their order (calc::horizonRateLine).
const kHorizonRateFields = [
    'rate',
    'ratePercent',
    'effectivePercent',
    'realPercent',
    'breakEvenTime',
    'irr',
    'irrPercent',
    'irrEffectivePercent',
    'irrRealPercent',
];

function horizonRateFields(fields, line) {
    const named = Object.fromEntries(kHorizonRateFields.map((name, i) => [name, fields[i]]));
    return { kind: kindOfRateField[named.rate] ?? RATE_THRESHOLD, ...named, line };
}

function horizonRateOf(line) {
    return horizonRateFields(line.split('\t'), line);
}

function horizonRowOf(line) {
    const [months, payoutYears, age, typed, ...rest] = line.split('\t');
    return { months: Number(months), payoutYears, age, typed: typed === '1', ...horizonRateFields(rest, line) };
}

function rateRowOf(line) {
    const [rate, typed, ...result] = line.split('\t');
    return { rate, typed: typed === '1', result: resultOf(result.join('\t')), line };
}

function resultOf(text) {
    const [totalReceived, balance, breakEvenTime, checkEquation, notice] = text.split('\t');
    return { totalReceived, balance, breakEvenTime, checkEquation, noticeDue: notice === '1' };
}

// Columns that grow as rows come in.
function newRows() {
    return {
        length: 0,
        lastMonth: new BigInt64Array(0),
        months: new BigInt64Array(0),
        balance: new Float32Array(0),
        phase: new Uint8Array(0),
        reserve(size) {
            if (size <= this.lastMonth.length) return;
            const capacity = Math.max(size, 2 * this.lastMonth.length, 4096);
            for (const [name, Type] of [
                ['lastMonth', BigInt64Array],
                ['months', BigInt64Array],
                ['balance', Float32Array],
                ['phase', Uint8Array],
            ]) {
                const grown = new Type(capacity);
                grown.set(this[name].subarray(0, this.length));
                this[name] = grown;
            }
        },
    };
}

// Loads the module and returns its calculation. `source` is where corvane_calc.wasm
// comes from: its URL (default: the file beside this module, fetched in a browser or a
// worker, read from disk in Node), a fetch Response, its bytes, or a compiled
// WebAssembly.Module (which a page can hand to a worker). `version` is the project version
// the module must have (default: this file's own, written in by the site's build; null, as
// in the source tree: any); a module of another one is refused with a CalcVersionError.
export async function loadCalc(
    source = new URL('corvane_calc.wasm', import.meta.url),
    { version = kBuiltVersion } = {},
) {
    let calc = null;
    let exports = null;
    const imports = {
        wasi_snapshot_preview1: wasiStubs(() => exports.memory),
        corvane: {
            schedule_rows: (...args) => calc.receiveRows(...args),
            table_row: (...args) => calc.receiveTableRow(...args),
        },
    };
    const instance = await instantiate(source, imports);
    exports = instance.exports;
    exports._initialize();
    calc = new Calc(exports);
    if (version !== null && calc.version !== version) throw new CalcVersionError(calc.version, version);
    return calc;
}
