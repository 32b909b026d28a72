// The WebAssembly calculation (calc.js and corvane_calc.wasm) against the native one, byte
// for byte, on seeded random and adversarial lines: every line's results through
// `corvane-calc-cli --no-rewrite` and through the CLI's window rewrite, the boxes' two
// rewrites of every field (corvane_normalize_lines), and the month-by-month schedule of a
// subset through `corvane-calc-cli --schedule --no-rewrite`, and what the policy returns
// for the same subset: the tables of `--horizon-table` and `--rate-table`.
//
//   node web/tests/differential.mjs --cli build/test/cli/corvane-calc-cli \
//        --normalize build/test/web/wasm/corvane_normalize_lines \
//        --wasm build/wasm/web/wasm/corvane_calc.wasm [--lines 200000] [--schedules 300] \
//        [--seed N] [--work DIR]
//
// The lines are written to a file (DIR/differential-SEED.tsv, kept on a mismatch), which
// each native program reads once. The fields are what a person could type or paste into a
// box: any bytes but a tab or a LF, which the line format keeps for itself (a CR is part of
// a field except at the very end of a line, where the programs drop it, as does the
// splitting here). On a mismatch it prints the seed, the line and both answers, and exits
// with status 1; `--seed N` replays the run. The default 200,000 lines take about a minute
// of processor time.
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import { pathToFileURL } from 'node:url';

import { loadCalc } from '../calc.js';

function options(argv) {
    const result = { lines: 200000, schedules: 300, seed: null, work: 'build/differential' };
    for (let i = 0; i < argv.length; i += 2) {
        const name = argv[i].replace(/^--/, '');
        const value = argv[i + 1];
        if (value === undefined || !['cli', 'normalize', 'wasm', 'lines', 'schedules', 'seed', 'work'].includes(name)) {
            throw new Error(`unknown option or missing value: ${argv[i]}`);
        }
        result[name] = ['lines', 'schedules', 'seed'].includes(name) ? Number(value) : value;
    }
    for (const name of ['cli', 'normalize', 'wasm']) {
        if (!result[name]) throw new Error(`--${name} is needed`);
    }
    if (result.seed === null) result.seed = Math.floor(Math.random() * 2 ** 32);
    return result;
}

// sfc32: a small, fast generator with a 128-bit state, seeded from one 32-bit number.
function generator(seed) {
    let a = 0x9e3779b9,
        b = 0x243f6a88,
        c = 0xb7e15162,
        d = seed >>> 0;
    const next = () => {
        a >>>= 0;
        b >>>= 0;
        c >>>= 0;
        d >>>= 0;
        const t = (a + b + d) >>> 0;
        d = (d + 1) >>> 0;
        a = b ^ (b >>> 9);
        b = (c + (c << 3)) >>> 0;
        c = ((c << 21) | (c >>> 11)) >>> 0;
        c = (c + t) >>> 0;
        return t;
    };
    for (let i = 0; i < 15; i++) next();
    const random = {
        u32: next,
        below: (n) => Math.floor((next() / 2 ** 32) * n),
        chance: (p) => next() / 2 ** 32 < p,
        pick: (list) => list[random.below(list.length)],
        int: (lo, hi) => lo + random.below(hi - lo + 1),
        digits: (n) => {
            let s = '';
            for (let i = 0; i < n; i++) s += String.fromCharCode(48 + random.below(10));
            return s;
        },
    };
    return random;
}

// The benchmark's and the slow tests' kinds: long drawdowns, far horizons, creeping and
// swinging balances, payment years of 100 and more.
const kKinds = [
    ['1000', '10', '24.93', '2.8'],
    ['1000', '10', '0', '2.8'],
    ['0', '-2147483648', '-1', '2.8'],
    ['0', '-658067457', '-24', '0'],
    ['0', '-1107296256', '-1e-45', ''],
    ['0', '-5214748364815', '-24.93', '-2399.999'],
    ['1', '-54900', '-1', '0.14'],
    ['1000', '-2147483648', '-1', '0.01'],
    ['0', '-2147483648', '-1', '-2399.99'],
    ['0', '-2147483648', '-1', '-2400.01'],
    ['0', '-100000000', '-1', '-2399.9999'],
    ['0', '-2147483648', '-1e-45', '0'],
    ['0', '-2147483648', '-1e-45', '0.00011'],
    ['0', '-2147483648', '-0.50000006', '0'],
    ['0', '-2147483648', '-1', '0'],
    ['0', '-2147483648', '-1', '0.0002'],
    ['0', '-2147483648', '-1', '1'],
    ['0', '-83233', '-1', '0.1'],
    ['0', '-83233', '-1', '0.3'],
    ['0', '-344410', '-1.4012984643248171e-44', '0.05214933305978775'],
    ['0', '-360112', '-2.8e-45', '0.0503043902'],
    ['1000', '100', '50', ''],
    ['1000', '101', '100', '2.8'],
    ['1000', '120', '24.93', ''],
    ['1000', '120', '24.93', '2.8'],
    ['1000', '2147483647', '24.93', '2.8'],
    ['1', '2147483647', '0', '0'],
    ['13', '2147483647', '1', '0'],
    ['100000', '100000', '0.5', '0.05'],
    ['0', '100000', '-1e-45', '0.05'],
    ['0', '228086', '1e-45', '0.08'],
    ['', '', '', ''],
];

const kFullWidth = {
    0: '０',
    1: '１',
    2: '２',
    3: '３',
    4: '４',
    5: '５',
    6: '６',
    7: '７',
    8: '８',
    9: '９',
    '.': '．',
    '-': '－',
    '+': '＋',
    e: 'ｅ',
    E: 'Ｅ',
    ' ': '\u3000',
};

const utf8 = (text) => Buffer.from(text, 'utf8');

function plainNumber(random, wholeNumber) {
    if (wholeNumber) {
        return String(random.pick([random.int(0, 2000), random.int(0, 100000), random.int(-100, 300)]));
    }
    const whole = random.pick([0, random.int(0, 100), random.int(0, 100000)]);
    const decimals = random.int(0, 4);
    return decimals === 0 ? String(whole) : `${whole}.${random.digits(decimals)}`;
}

// A number in one of the many forms the reading takes: signs, spaces, points, exponents of
// four letters, the edges of the 32- and 64-bit ranges, trailing words.
function oddNumber(random) {
    const sign = random.pick(['', '', '-', '+', '+-', '--', ' -', '- ']);
    const lead = random.pick(['', '', ' ', '  ', '\u000B', '\f', '\r', ' ']);
    const mantissa = random.pick([
        random.digits(random.int(1, 12)),
        `${random.digits(random.int(0, 6))}.${random.digits(random.int(0, 8))}`,
        '.',
        '',
        '0',
        '-0',
        random.pick([
            '2147483647',
            '2147483648',
            '4294967295',
            '4294967296',
            '9223372036854775807',
            '9223372036854775808',
            '18446744073709551615',
            '18446744073709551616',
        ]),
        random.pick([
            '3.4028235e38',
            '3.4028236e38',
            '1.17549435e-38',
            '1.4e-45',
            '7e-46',
            '7.1e-46',
            '0.5',
            '1.5',
            '2.5',
            '16777217',
            '0.1',
            '1e-45',
            '1e38',
            '1e39',
        ]),
    ]);
    const exponent = random.chance(0.4)
        ? random.pick(['e', 'E', 'd', 'D']) +
          random.pick(['', '+', '-']) +
          random.pick([
              String(random.int(0, 50)),
              String(random.int(0, 400)),
              random.digits(random.int(0, 12)),
              '5200',
              '5201',
              '-5201',
          ])
        : '';
    const tail = random.pick(['', '', '', 'abc', '元', '%', ' 1', '.5', 'e', 'x10', '１', '\u0000']);
    return lead + sign + mantissa + exponent + tail;
}

function toFullWidth(text, random) {
    let out = '';
    for (const ch of text) out += kFullWidth[ch] && random.chance(0.7) ? kFullWidth[ch] : ch;
    return out;
}

// Bytes no box text can hold apart from tab and LF: invalid UTF-8, NULs, lone CRs, other
// scripts, the full-width signs and the characters the folding knows.
function hostileField(random) {
    const parts = [];
    const count = random.int(1, 6);
    for (let i = 0; i < count; i++) {
        switch (random.below(9)) {
            case 0:
                parts.push(
                    Buffer.from([random.pick([0x80, 0xbf, 0xc0, 0xc1, 0xe0, 0xed, 0xf0, 0xf4, 0xf5, 0xfe, 0xff])]),
                );
                break;
            case 1:
                parts.push(Buffer.from([0xef, 0xbc, random.int(0x80, 0xbf)]));
                break; // U+FF00.. (maybe cut)
            case 2:
                parts.push(Buffer.from([0xef, 0xbc]));
                break; // cut sequence
            case 3:
                parts.push(Buffer.from([0]));
                break;
            case 4:
                parts.push(
                    utf8(
                        random.pick([
                            '\r',
                            '\r\r',
                            '\u3000',
                            '\u2605',
                            '\u2606',
                            '\uFFE5',
                            '\uFFE3',
                            '\uFF5E',
                            '\uFF04',
                            '😀',
                            '回本',
                            '年',
                        ]),
                    ),
                );
                break;
            case 5:
                parts.push(utf8(toFullWidth(oddNumber(random), random)));
                break;
            case 6:
                parts.push(utf8(oddNumber(random)));
                break;
            case 7:
                parts.push(
                    Buffer.from(
                        Array.from({ length: random.int(1, 8) }, () => {
                            const b = random.below(256);
                            return b === 9 || b === 10 ? 32 : b;
                        }),
                    ),
                );
                break;
            default:
                parts.push(utf8(random.digits(random.int(20, 2000))));
                break;
        }
    }
    return Buffer.concat(parts);
}

// Long texts: digit runs that decide a rounding only far out, and exponents of many digits.
function longField(random, size) {
    switch (random.below(5)) {
        case 0:
            return utf8(random.digits(size));
        case 1:
            return utf8(`0.${'0'.repeat(size - 10)}1e${random.int(0, 400)}`);
        case 2:
            return utf8(`1.${'0'.repeat(size - 12)}1e${random.digits(5)}`); // just above a tie
        case 3:
            return utf8(`16777217${'0'.repeat(size - 20)}e-${size - 12}`);
        default:
            return utf8(`${random.pick(['', '-'])}1e${'9'.repeat(size - 4)}`);
    }
}

function perturbed(random, kind) {
    return kind.map((text) =>
        random.chance(0.3) && /\d$/.test(text) ? text.slice(0, -1) + String(random.below(10)) : text,
    );
}

// Schedules with runs of months taken at once, and of millions of years, compared in every run.
const kScheduleKinds = [
    ['0', '-658067457', '-24', '0'],
    ['1000', '2147483647', '24.93', '2.8'],
    ['0', '-1107296256', '-1e-45', ''],
    ['1000', '120', '24.93', ''],
];

// One line's four fields (Buffers) and whether its schedule is compared: the lines of plain
// numbers, full-width forms and hostile bytes have short schedules, and every input's way
// through the calculation is compared by its results anyway.
function makeLine(random, number, bigLines) {
    if (number >= bigLines && number < bigLines + kScheduleKinds.length) {
        return { fields: kScheduleKinds[number - bigLines].map(utf8), schedule: true };
    }
    if (number < bigLines) {
        const size = random.pick([100000, 400000, 1000000]);
        const fields = [0, 1, 2, 3].map(() => utf8(oddNumber(random)));
        fields[random.below(4)] = longField(random, size);
        return { fields, schedule: false };
    }
    // A line of another kind gets payment years that keep its schedule short in half the
    // cases, and its schedule is compared then.
    const short = random.chance(0.5);
    const years = (text) => (short ? String(random.int(0, 300)) : text);
    const roll = random.below(100);
    if (roll < 35) {
        const fields = [
            plainNumber(random, true),
            years(plainNumber(random, true)),
            plainNumber(random, false),
            plainNumber(random, false),
        ];
        return { fields: fields.map(utf8), schedule: short };
    }
    if (roll < 55) return { fields: [0, 1, 2, 3].map(() => utf8(oddNumber(random))), schedule: false };
    if (roll < 70) {
        const fields = [0, 1, 2, 3].map(() =>
            utf8(random.chance(0.5) ? oddNumber(random) : plainNumber(random, random.chance(0.5))),
        );
        fields[random.below(4)] = hostileField(random);
        if (random.chance(0.3)) fields[random.below(4)] = hostileField(random);
        if (short) fields[1] = utf8(years(''));
        return { fields, schedule: short };
    }
    if (roll < 80) {
        // Payment years up to 2147483647 and horizons as far as they go.
        const far = random.pick([
            String(random.int(100, 2147483647)),
            String(-random.int(1, 2147483648)),
            String(random.int(100, 100000)),
            '2147483647',
            '-2147483648',
            String(random.int(1, 99)),
        ]);
        return {
            fields: [
                utf8(plainNumber(random, true)),
                utf8(far),
                utf8(random.chance(0.3) ? `-${plainNumber(random, false)}` : plainNumber(random, false)),
                utf8(random.pick([plainNumber(random, false), oddNumber(random), `-${plainNumber(random, false)}`])),
            ],
            schedule: false,
        };
    }
    if (roll < 90) {
        const texts = [0, 1, 2, 3].map(() =>
            random.chance(0.5) ? oddNumber(random) : plainNumber(random, random.chance(0.5)),
        );
        texts[1] = years(texts[1]);
        return { fields: texts.map((text) => utf8(toFullWidth(text, random))), schedule: short };
    }
    if (roll < 91) return { fields: perturbed(random, random.pick(kKinds)).map(utf8), schedule: false };
    return { fields: [0, 1, 2, 3].map(() => hostileField(random)), schedule: false };
}

// Splits a line as the programs do: the LF gone, one CR at the very end dropped, a
// byte-order mark at the start of the input dropped, then the four fields at the tabs.
function splitFields(line, first) {
    let end = line.length;
    if (end > 0 && line[end - 1] === 0x0d) end--;
    let start = 0;
    if (first && line[0] === 0xef && line[1] === 0xbb && line[2] === 0xbf) start = 3;
    const fields = [];
    for (let i = start; i <= end; i++) {
        if (i === end || line[i] === 0x09) {
            fields.push(line.subarray(start, i));
            start = i + 1;
        }
    }
    return fields;
}

function linesOf(buffer) {
    const lines = [];
    let start = 0;
    for (let i = buffer.indexOf(0x0a); i !== -1; i = buffer.indexOf(0x0a, start)) {
        lines.push(buffer.subarray(start, i));
        start = i + 1;
    }
    if (start < buffer.length) lines.push(buffer.subarray(start));
    return lines;
}

function shown(bytes) {
    let text = '';
    for (const b of bytes.subarray(0, 160)) {
        text += b >= 0x20 && b < 0x7f && b !== 0x5c ? String.fromCharCode(b) : `\\x${b.toString(16).padStart(2, '0')}`;
    }
    return bytes.length > 160 ? `${text}... (${bytes.length} bytes)` : text;
}

const opts = options(process.argv.slice(2));
const started = Date.now();
const random = generator(opts.seed);
mkdirSync(opts.work, { recursive: true });
const file = path.join(opts.work, `differential-${opts.seed}.tsv`);

// 1. The lines, in a file the native programs read.
const bigLines = Math.min(8, opts.lines);
const made = [];
for (let i = 0; i < opts.lines; i++) made.push(makeLine(random, i, bigLines));
const bytes = [];
for (const { fields } of made) {
    bytes.push(
        Buffer.concat([fields[0], utf8('\t'), fields[1], utf8('\t'), fields[2], utf8('\t'), fields[3], utf8('\n')]),
    );
}
writeFileSync(file, Buffer.concat(bytes));
const generated = Date.now();

// 2. The native answers.
const run = (program, args, input) =>
    execFileSync(program, args, {
        input,
        maxBuffer: 1 << 30,
        stdio: [input === undefined ? 'ignore' : 'pipe', 'pipe', 'inherit'],
    });
const nativeLines = linesOf(run(opts.cli, ['--no-rewrite', file]));
const nativeWindowLines = linesOf(run(opts.cli, [file]));
const nativeNormalized = linesOf(run(opts.normalize, [], Buffer.concat(bytes)));
const nativeDone = Date.now();

// 3. The same through calc.js.
const calc = await loadCalc(pathToFileURL(path.resolve(opts.wasm)));
let mismatches = 0;
function mismatch(what, lineNumber, fields, expected, got) {
    mismatches++;
    if (mismatches > 10) return;
    console.error(`MISMATCH (${what}) seed ${opts.seed}, line ${lineNumber} of ${file}`);
    fields.forEach((f, i) => console.error(`  field ${i + 1}: "${shown(f)}"`));
    console.error(`  native: "${shown(Buffer.from(expected))}"\n  calc.js: "${shown(Buffer.from(got))}"`);
}
const answer = (r) =>
    `${r.totalReceived}\t${r.balance}\t${r.breakEvenTime}\t${r.checkEquation}\t${r.noticeDue ? 1 : 0}`;
const fileLines = linesOf(Buffer.concat(bytes));
if (
    nativeLines.length !== fileLines.length ||
    nativeWindowLines.length !== fileLines.length ||
    nativeNormalized.length !== fileLines.length
) {
    console.error(
        `seed ${opts.seed}: the native programs answered ${nativeLines.length}, ${nativeWindowLines.length} and ` +
            `${nativeNormalized.length} of ${fileLines.length} lines`,
    );
    process.exit(1);
}
const scheduleLines = [];
for (let i = 0; i < fileLines.length; i++) {
    const fields = splitFields(fileLines[i], i === 0);
    const got = answer(calc.runBreakEven(...fields));
    if (Buffer.compare(utf8(got), nativeLines[i]) !== 0) mismatch('results', i + 1, fields, nativeLines[i], got);
    const normalized = [];
    for (const field of fields) normalized.push(calc.normalizeIntegerInput(field), calc.normalizeRealInput(field));
    const gotNormalized = normalized.join('\t');
    if (Buffer.compare(utf8(gotNormalized), nativeNormalized[i]) !== 0) {
        mismatch('normalizeIntegerInput, normalizeRealInput', i + 1, fields, nativeNormalized[i], gotNormalized);
    }
    const gotWindow = answer(calc.runBreakEven(normalized[0], normalized[2], normalized[5], normalized[7]));
    if (Buffer.compare(utf8(gotWindow), nativeWindowLines[i]) !== 0) {
        mismatch('results after the rewrite', i + 1, fields, nativeWindowLines[i], gotWindow);
    }
    if (made[i].schedule && scheduleLines.length < opts.schedules && i >= bigLines) scheduleLines.push(i);
}
const linesDone = Date.now();

// 4. Schedules, one native run each.
for (const i of scheduleLines) {
    const fields = splitFields(fileLines[i], i === 0);
    const expected = run(opts.cli, ['--schedule', '--no-rewrite'], Buffer.concat([fileLines[i], utf8('\n')]));
    const got = calc.scheduleCsv(calc.runSchedule(...fields));
    if (Buffer.compare(utf8(got), expected) !== 0) mismatch('schedule', i + 1, fields, expected, got);
}
const schedulesDone = Date.now();

// 5. What the policy returns, for the same lines: the table of horizons (a typed horizon, an
// age and an inflation) and the table of rates, one native run each for all of them.
const subset = Buffer.concat(scheduleLines.map((i) => Buffer.concat([fileLines[i], utf8('\n')])));
const tablesOf = (buffer) =>
    buffer
        .toString('latin1')
        .split('\n\n')
        .slice(0, -1)
        .map((table) => Buffer.from(`${table}\n`, 'latin1'));
const horizonArgs = ['--horizon-table', '--horizon', '612', '--age', '30', '--inflation', '2', '--no-rewrite'];
const nativeHorizons = tablesOf(run(opts.cli, horizonArgs, subset));
const nativeRates = tablesOf(run(opts.cli, ['--rate-table', '--no-rewrite'], subset));
scheduleLines.forEach((i, n) => {
    const fields = splitFields(fileLines[i], i === 0);
    const lines = (rows) => rows.map((row) => `${row.line}\n`).join('');
    const horizons = lines(
        calc.horizonTable(fields[0], fields[1], fields[2], { horizon: 612, age: '30', inflation: '2' }),
    );
    if (!nativeHorizons[n] || Buffer.compare(utf8(horizons), nativeHorizons[n]) !== 0) {
        mismatch('table of horizons', i + 1, fields, nativeHorizons[n] ?? '', horizons);
    }
    const rates = lines(calc.rateTable(...fields));
    if (!nativeRates[n] || Buffer.compare(utf8(rates), nativeRates[n]) !== 0) {
        mismatch('table of rates', i + 1, fields, nativeRates[n] ?? '', rates);
    }
});
const done = Date.now();

const seconds = (ms) => (ms / 1000).toFixed(1);
console.log(
    `differential, seed ${opts.seed}: ${fileLines.length} lines (${(Buffer.concat(bytes).length / 1e6).toFixed(1)} MB), ` +
        `${scheduleLines.length} schedules; generated in ${seconds(generated - started)} s, native ` +
        `${seconds(nativeDone - generated)} s, calc.js ${seconds(linesDone - nativeDone)} s, schedules ` +
        `${seconds(schedulesDone - linesDone)} s, the tables of what the policy returns ` +
        `${seconds(done - schedulesDone)} s`,
);
if (mismatches > 0) {
    console.error(`${mismatches} mismatches; replay with --seed ${opts.seed} (lines kept in ${file})`);
    process.exit(1);
}
rmSync(file);
console.log('every byte equal');
