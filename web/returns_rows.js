// What the policy returns, as the page shows it: the texts of the two tables' rows (calc.js's
// horizonTable and rateTable rows), the typed payout years as a horizon, whether the balance
// rises with the rate (so that the rate found is the only one), and the tables as CSV files.
// Pure functions, usable without a page (node --test calls them).

// --- Reading the box texts, as the calculation reads them.

// The whole number the calculation reads in a text (calc's textToInteger): full-width forms
// folded, white space skipped, at most one sign, the digits taken modulo 2^32, as a signed
// 32-bit number. Linear in the text's length.
//   readWhole('1000') -> 1000; readWhole(' -１２x') -> -12; readWhole('3000000000') -> -1294967296
//   readWhole('') -> 0; readWhole('+-1') -> 0
export function readWhole(text) {
    let at = 0;
    const next = () => fold(text.charCodeAt(at));
    while (at < text.length && isSpace(next())) ++at;
    let negative = false;
    if (next() === 0x2b || next() === 0x2d) {
        negative = next() === 0x2d;
        ++at;
    }
    let value = 0; // the digits so far, modulo 2^32
    for (let code = next(); code >= 0x30 && code <= 0x39; code = next()) {
        value = (value * 10 + (code - 0x30)) % 0x100000000;
        ++at;
    }
    return (negative ? -value : value) | 0;
}

// A UTF-16 unit as calc's foldFullWidth folds it: U+FF01..U+FF5D but U+FF04 to ASCII, U+3000
// to a space (the rest of its folds make characters that end a number either way).
function fold(code) {
    if (code >= 0xff01 && code <= 0xff5d && code !== 0xff04) return code - 0xfee0;
    return code === 0x3000 ? 0x20 : code;
}

const isSpace = (code) => code === 0x20 || (code >= 0x09 && code <= 0x0d);

// The Single that a real-number box's text holds, for the texts its rewrite leaves there
// (normalizeRealInput: '', '24.93', '-1.23457e+006', '1e-045', and '1.#INF', which reads
// as 1) and any other text that starts with a plain decimal number; NaN for a text that
// starts otherwise (white space, a sign '+', full-width forms), where the caller must not
// rely on the value. The decimal is rounded to the nearest Double, then to the nearest
// Single, as the calculation rounds it.
//   readRewrittenReal('24.93') -> 24.93000030517578; readRewrittenReal('') -> 0
//   readRewrittenReal('1.#INF') -> 1; readRewrittenReal('1e+039') -> Infinity
export function readRewrittenReal(text) {
    if (text === '') return 0;
    const number = /^-?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/.exec(text);
    return number ? Math.fround(Number(number[0])) : NaN;
}

// --- The horizon a person types: payout years after the last premium.

// The horizon of `payoutYears` years of payouts after the payment years, as a month count
// from the first premium (what calc.js's horizonTable takes), or null where none is typed
// (an empty text, or one that reads as 0). Both texts are read as the calculation reads them.
//   typedHorizonMonths('10', '41') -> 612; typedHorizonMonths('-3', '2') -> 24
//   typedHorizonMonths('10', '') -> null; typedHorizonMonths('10', '-3') -> 84
export function typedHorizonMonths(years, payoutYears) {
    const after = readWhole(payoutYears);
    if (after === 0) return null;
    return 12 * Math.max(readWhole(years), 0) + 12 * after;
}

// --- Whether a rate found is the only one.

// The rates that break even by a horizon are all those up to the rate found wherever the
// balance rises with the rate. A month maps the balance b to b × f − payout (f = 1 + rate /
// 1200, at least 0), rounded monotonically, so a lower rate leaves a lower balance every
// month as long as every balance a month starts from is at least 0. Drawdown months start
// only from a balance above the payout, so with a payout of 0 or more only the payment
// months can start below 0.
//
// balanceRisesWithRate says, from the texts alone, whether that holds at `rate` (a Number,
// percent a year): true where it provably does, false where the payout is below 0 (or not
// known), null where only the account's balances can tell (leastPaymentBalance below).
// It provably does where there are no payment years, or where the rate is 0 or more and
// the premium covers twelve payouts with room for the roundings: each month then keeps the
// balance above the payout until the year's last one (the margin 2^-20 is far above the
// roundings of twelve months, 12 × 2^-24 of the balance each at most).
//   ({ premium: '1000', years: '10', payout: '24.93' }, 2.8) -> true
//   (same, -19.53) -> null;   ({ ..., payout: '-24.93' }, 2.8) -> false
export function balanceRisesWithRate({ premium, years, payout }, rate) {
    const monthly = readRewrittenReal(payout);
    if (!(monthly >= 0)) return false;
    if (readWhole(years) <= 0) return true;
    if (rate >= 0 && readWhole(premium) >= 12 * monthly * (1 + 2 ** -20)) return true;
    return null;
}

// The same at a rate where only the balances can tell: true when the least balance of the
// payment months at that rate (from calc.js's chartOfAccount) is 0 or more.
//   risesGivenLeast(0) -> true; risesGivenLeast(-0.5) -> false; risesGivenLeast(NaN) -> false
export const risesGivenLeast = (leastPaymentBalance) => leastPaymentBalance >= 0;

// The rate a row of the table of horizons was found at, as its text: its own for a
// threshold, the highest searched ('1200') where every rate breaks even by the horizon;
// null where no rate does.
export function searchedRate(row) {
    if (row.kind === 'threshold') return row.rate;
    return row.kind === 'everyRate' ? '1200' : null;
}

// balanceRisesWithRate for a row of the table of horizons (`texts`: the first three box
// texts). Where no rate breaks even by the horizon and the payout is 0 or more, the horizon
// ends within the payment years, where the calculation never ends whatever the rate: true.
//   ({ premium: '1000', years: '10', payout: '24.93' }, { kind: 'noRate' }) -> true
export function rowBalanceRises(texts, row) {
    const rate = searchedRate(row);
    if (rate === null) return readRewrittenReal(texts.payout) >= 0;
    return balanceRisesWithRate(texts, Number(rate));
}

// --- The rows' texts.

// A percentage for people: the two-decimal text the calculation wrote, unless that shows
// 0.00 % for a rate that is not 0 (`exact`, its text in full): then two significant digits,
// so that a very small rate is not read as none.
//   percentForPeople('1.23%', '1.2264206') -> '1.23%'
//   percentForPeople('0.00%', '0.0012345') -> '0.0012%'
//   percentForPeople('-0.00%', '-1e-07') -> '-1.0e-7%'; percentForPeople('0.00%', '0') -> '0.00%'
export function percentForPeople(text, exact) {
    const value = Number(exact);
    if (!/^-?0\.00%$/.test(text) || !Number.isFinite(value) || value === 0) return text;
    const digits = Math.abs(value) >= 1e-6 ? value.toPrecision(2) : value.toExponential(1);
    return `${digits}%`;
}

// A row of the table of horizons as the page shows it: its header lines (the payout years,
// the age at the horizon where an age was given, 所填 for the typed horizon), and the lines of
// its rate cell and of its internal rate of return's cell, each { main, details, note }.
// `rises`: whether the balance rises with the rate there (balanceRisesWithRate), null while
// not yet known; false adds a note that another rate may break even too.
export function horizonRowTexts(row, rises) {
    const head = [row.payoutYears];
    if (row.age) head.push(`领取至${row.age}`);
    if (row.typed) head.push('所填');
    return { head, rate: rateCell(row, rises === false), irr: irrCell(row) };
}

// The labels are short, so that each line fits a phone's column: 年化 is the effective
// yearly rate of a rate paid monthly, 实际 the same after inflation (the page says so under
// the table).
const real = (percent) => (percent ? [`实际 ${percent}`] : []);

function rateCell(row, mayNotBeAlone) {
    switch (row.kind) {
        case 'threshold':
            return {
                main: percentForPeople(row.ratePercent, row.rate),
                details: [`精确值 ${row.rate}`, `年化 ${row.effectivePercent}`, ...real(row.realPercent)],
                note: mayNotBeAlone ? '可能另有更低的利率' : '',
            };
        case 'everyRate':
            return { main: '任何利率', details: ['存款都在此前用完'], note: mayNotBeAlone ? '未必每个利率都如此' : '' };
        default:
            return {
                main: '无',
                details: ['任何利率下存款都撑过此年限'],
                note: mayNotBeAlone ? '仍可能有利率在此前用完' : '',
            };
    }
}

function irrCell(row) {
    if (row.irr === 'none' || row.irr === '') return { main: '无', details: ['没有利率使现金流的现值为零'], note: '' };
    return {
        main: percentForPeople(row.irrPercent, row.irr),
        details: [`年化 ${row.irrEffectivePercent}`, ...real(row.irrRealPercent)],
        note: '',
    };
}

// A row of the table of rates as the page shows it: the rate as its text ("2.8%", what the
// rate box would hold), 所填 for the typed rate, and what the window shows for it.
export function rateRowTexts(row) {
    const head = [`${row.rate}%`];
    if (row.typed) head.push('所填');
    const { breakEvenTime, totalReceived, balance, noticeDue } = row.result;
    return { head, time: breakEvenTime, timeNote: noticeDue ? '仍未回本' : '', total: totalReceived, balance };
}

// --- The tables as CSV files: the lines of corvane-calc-cli --horizon-table and --rate-table
// (calc.js's rows keep them), their fields separated by commas, under a header; a UTF-8
// byte-order mark first, so that spreadsheets open them as UTF-8.

export const kHorizonCsvHeader = [
    'months',
    'payout_years',
    'age',
    'typed',
    'rate',
    'rate_percent',
    'effective_percent',
    'real_percent',
    'break_even_time',
    'irr',
    'irr_percent',
    'irr_effective_percent',
    'irr_real_percent',
];
export const kRateCsvHeader = [
    'rate',
    'typed',
    'total_received',
    'balance',
    'break_even_time',
    'check_equation',
    'notice',
];

// `rows`: calc.js's rows (each with its `line`), in order.
//   tableCsv(kRateCsvHeader, [{ line: '2.8\t1\t18822.2\t...' }]) -> '\uFEFFrate,typed,...\n2.8,1,18822.2,...\n'
export function tableCsv(header, rows) {
    const lines = [header, ...rows.map((row) => row.line.split('\t'))];
    return '\uFEFF' + lines.map((fields) => fields.map(csvField).join(',')).join('\n') + '\n';
}

// A field as CSV writes it: in double quotes (doubled inside) where it holds a comma, a
// quote or a line break.
function csvField(text) {
    return /[",\n\r]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}
