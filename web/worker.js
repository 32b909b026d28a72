// The page's calculation, off the page's own thread, so that no input (payment years by the
// billion, texts of megabytes) can hold up typing or scrolling. It loads calc.js and its
// WebAssembly module once, then answers the page's calls in the order they come. Every
// answer is made from the texts the call names, so that an answer can never belong to
// another calculation than the page thinks:
//   normalize { mode, text }         -> { text }: the box's text once left
//   run { texts, plotWidth }         -> { result, chart, plotWidth }: the results and the chart
//   chart { texts, plotWidth }       -> { chart, plotWidth }: the same account on another width
//   summary { texts }                -> { summary }: the schedule in words, for screen readers
//   csv { texts }                    -> { csv }: a Blob, the schedule as --schedule writes it
//   ready {}                         -> {}: once the calculation is loaded
// The schedule (every month, up to 1,200,000 of them) is made only for a summary or a CSV,
// after the figures and the chart, and kept for the next call of the same texts. A call that
// fails is answered { error: { kind, detail } } (worker_calls.js).

import { serveCalls } from './worker_calls.js';

// The last schedule made, kept for a CSV of the same texts.
let last = { key: null, schedule: null };

function scheduleOf(calc, texts) {
    const key = JSON.stringify([texts.premium, texts.years, texts.payout, texts.rate]);
    if (last.key !== key)
        last = { key, schedule: calc.runSchedule(texts.premium, texts.years, texts.payout, texts.rate) };
    return last.schedule;
}

function chartOf(calc, texts, plotWidth) {
    return calc.chartOfAccount(texts.premium, texts.years, texts.payout, texts.rate, plotWidth);
}

// The schedule's summary for screen readers: how long each phase lasts, the highest balance
// and when, what is left at the end.
function summaryOf(calc, schedule) {
    const { result } = schedule;
    if (schedule.length === 0) return `没有一个月的存款：回本时间 ${result.breakEvenTime}。`;
    const totalMonths = Number(schedule.lastMonth[schedule.length - 1]);
    let lastPaymentRow = -1;
    let highest = -1;
    for (let i = 0; i < schedule.length; ++i) {
        if (schedule.phase[i] === calc.codes.phasePayment) lastPaymentRow = i;
        const value = schedule.balance[i];
        if (highest < 0 ? !Number.isNaN(value) : value > schedule.balance[highest]) highest = i;
    }
    const paymentMonths = lastPaymentRow < 0 ? 0 : Number(schedule.lastMonth[lastPaymentRow]);
    if (highest < 0) highest = 0; // no balance is a number
    // A row covers one month, or (beyond 1,200,000 months) a run of months that reaches its
    // balance somewhere within it.
    const months = Number(schedule.months[highest]);
    const lastMonth = Number(schedule.lastMonth[highest]);
    const when = months === 1 ? `在第 ${lastMonth} 个月` : `在第 ${lastMonth - months + 1} 至 ${lastMonth} 个月间`;
    const highestText = calc.balanceText(schedule, highest);
    const end = result.noticeDue
        ? '100年也不能回本'
        : `第 ${totalMonths} 个月存款不够再取一个月（回本时间 ${result.breakEvenTime}）`;
    return (
        `缴费 ${paymentMonths} 个月，领取 ${totalMonths - paymentMonths} 个月；` +
        `余额最高 ${highestText} 元，${when}；` +
        `${end}，剩余 ${result.balance} 元。`
    );
}

function answer(calc, message) {
    switch (message.type) {
        case 'normalize': {
            const text =
                message.mode === 'integerInput'
                    ? calc.normalizeIntegerInput(message.text)
                    : calc.normalizeRealInput(message.text);
            return { text };
        }
        case 'run': {
            const { premium, years, payout, rate } = message.texts;
            const result = calc.runBreakEven(premium, years, payout, rate);
            return { result, chart: chartOf(calc, message.texts, message.plotWidth), plotWidth: message.plotWidth };
        }
        case 'chart':
            return { chart: chartOf(calc, message.texts, message.plotWidth), plotWidth: message.plotWidth };
        case 'summary':
            return { summary: summaryOf(calc, scheduleOf(calc, message.texts)) };
        case 'csv': {
            // A byte-order mark first, so that spreadsheets open the file as UTF-8; the rows
            // in pieces, so that millions of them never make one string.
            const pieces = calc.scheduleCsvPieces(scheduleOf(calc, message.texts));
            return { csv: new Blob(['\uFEFF', ...pieces], { type: 'text/csv;charset=utf-8' }) };
        }
        case 'ready':
            return {};
        default:
            throw new Error(`unknown call ${message.type}`);
    }
}

serveCalls((calc, call, post) => post(answer(calc, call)));
