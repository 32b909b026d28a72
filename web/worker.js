// The page's calculation, off the page's own thread, so that no input (payment years by the
// billion, texts of megabytes) can hold up typing or scrolling. It loads calc.js and its
// WebAssembly module once, then answers the page's calls in the order they come:
//   normalize { mode, text }         -> { text }: the box's text once left
//   run { texts, plotWidth }         -> { result, pieces, plotWidth, totalMonths, summary }
//   thin { plotWidth }               -> { pieces, plotWidth }: the last run's schedule again
//   csv {}                           -> { csv }: a Blob, the last run's schedule as --schedule writes it
//   ready {}                         -> {}: once the calculation is loaded
// A call that fails is answered { error: { kind, detail } } (see worker_client.js): the kind
// 'load' when the module did not load, 'version' when it is not calc.js's version, 'call'
// when the call itself failed; the detail in English, for the console.

import { CalcVersionError, loadCalc } from './calc.js';
import { kPayment, thinSchedule } from './chart_thin.js';

const calcLoaded = loadCalc(); // corvane_calc.wasm beside calc.js
calcLoaded.catch(() => {}); // each call answers with the failure
let last = null; // the last run: its results, its schedule as calc.js gives it and as columns

// calc.js's schedule (months as 64-bit integers) as the columns chart_thin.js reads: the
// months as Float64, exact for every month there can be (at most 12 × 2^31 + 1200).
function columnsOf(schedule) {
    const count = schedule.length;
    const lastMonth = new Float64Array(count);
    const months = new Float64Array(count);
    for (let i = 0; i < count; ++i) {
        lastMonth[i] = Number(schedule.lastMonth[i]);
        months[i] = Number(schedule.months[i]);
    }
    return { count, lastMonth, months, phase: schedule.phase, balance: schedule.balance };
}

// The schedule's summary for screen readers: how long each phase lasts, the highest balance
// and when, what is left at the end.
function summaryOf(calc, schedule, result) {
    const { count, lastMonth, months, phase, balance } = schedule;
    if (count === 0) return `没有一个月的存款：回本时间 ${result.breakEvenTime}。`;
    const totalMonths = lastMonth[count - 1];
    let paymentMonths = 0;
    let highest = 0;
    for (let i = 0; i < count; ++i) {
        if (phase[i] === kPayment) paymentMonths = lastMonth[i];
        if (balance[i] > balance[highest]) highest = i;
    }
    // A run of months reaches its balance somewhere within the run (at its end for a creep).
    const when =
        months[highest] === 1
            ? `在第 ${lastMonth[highest]} 个月`
            : `在第 ${lastMonth[highest] - months[highest] + 1} 至 ${lastMonth[highest]} 个月间`;
    const highestText = calc.singleTexts(balance.subarray(highest, highest + 1))[0];
    const end = result.noticeDue ? '100年也不能回本' : `第 ${totalMonths} 个月存款不够再取一个月（回本时间 ${result.breakEvenTime}）`;
    return (
        `缴费 ${paymentMonths} 个月，领取 ${totalMonths - paymentMonths} 个月；` +
        `余额最高 ${highestText} 元，${when}；` +
        `${end}，剩余 ${result.balance} 元。`
    );
}

function answer(calc, message) {
    switch (message.type) {
        case 'normalize': {
            const text = message.mode === 'integerInput' ? calc.normalizeIntegerInput(message.text) : calc.normalizeRealInput(message.text);
            return { text };
        }
        case 'run': {
            const { premium, years, payout, rate } = message.texts;
            const schedule = calc.runSchedule(premium, years, payout, rate);
            const { result } = schedule;
            const columns = columnsOf(schedule);
            last = { result, schedule, columns };
            const count = columns.count;
            return {
                result,
                pieces: thinSchedule(columns, message.plotWidth),
                plotWidth: message.plotWidth,
                totalMonths: count ? columns.lastMonth[count - 1] : 0,
                summary: summaryOf(calc, columns, result),
            };
        }
        case 'thin':
            return { pieces: last ? thinSchedule(last.columns, message.plotWidth) : [], plotWidth: message.plotWidth };
        case 'csv': {
            // A byte-order mark first, so that spreadsheets open the file as UTF-8; the rows
            // in pieces, so that millions of them never make one string.
            const pieces = last ? calc.scheduleCsvPieces(last.schedule) : [];
            return { csv: new Blob(['\uFEFF', ...pieces], { type: 'text/csv;charset=utf-8' }) };
        }
        case 'ready':
            return {};
        default:
            throw new Error(`unknown call ${message.type}`);
    }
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
    let reply;
    try {
        reply = { id: data.id, ...answer(calc, data) };
    } catch (error) {
        reply = { id: data.id, error: failure('call', error) };
    }
    self.postMessage(reply);
});
