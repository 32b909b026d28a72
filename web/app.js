// The page's wiring: the four boxes, the button, the results, the notice, the chart, the
// section on what the policy returns and the share link. Every rule lives elsewhere: typing
// in a box in box_typing.js (its filter in input_rules.js), the rewriting of a left box in
// box_rewrites.js, the calls into the worker in worker_client.js, the share link's fragment
// in share_link.js, the offline copy and its updates in update.js, the calculation in the
// worker (worker.js, over calc.js), the drawing in chart.js, the tables of what the policy
// returns in returns_section.js (in a worker of their own, loaded with the first results). A
// browser that cannot run the
// page was told so by support.js: then nothing starts.

import { BoxRewrites } from './box_rewrites.js';
import { BoxTyping } from './box_typing.js';
import { kOptionKeys, parseShareFragment, kShareKeys, shareFragment } from './share_link.js';
import { startUpdates } from './update.js';
import { CalcFailure, kFailureTexts, WorkerClient } from './worker_client.js';
import { drawChart, kMargin } from './chart.js';

const $ = (id) => document.getElementById(id);
const page = document.documentElement;

// The input boxes 编辑框1 to 编辑框4, in the order the calculation reads them, and their keys.
const boxes = kShareKeys.map((key, i) => ({ key, element: $(`编辑框${i + 1}`) }));
const elements = boxes.map(({ element }) => element);
// The section's boxes: the age at the first premium, the inflation, the payout years typed.
// They follow the same rules (typing, rewriting) as the boxes of their kind above; Enter in
// one, or 更新回报表, makes the tables again for the results shown.
const optionBoxes = kOptionKeys.map((key) => ({ key, element: $(`option-${key}`) }));
const optionElements = optionBoxes.map(({ element }) => element);
const allBoxes = [...boxes, ...optionBoxes];
const allElements = [...elements, ...optionElements];

const status = $('status');
function say(text) {
    status.textContent = text;
}

// --- The worker, once started. A failure is said on the page in its words; its technical
// detail goes to the console.
let client = null;
function ask(type, payload) {
    return client.ask(type, payload);
}
function sayFailure(failure) {
    console.error(`Corvane: ${failure.message} (${failure.detail})`);
    say(`${failure.message}：请重新载入页面。`);
}

// --- Leaving a box, or Enter in it, rewrites its text (in the worker).
const rewrites = new BoxRewrites(
    (element, text) => ask('normalize', { mode: element.dataset.mode, text }).then((answer) => answer.text),
    { hasFocus: (element) => document.activeElement === element },
);

function wireBox(element, onEnter) {
    const typing = new BoxTyping(element, {
        mode: element.dataset.mode,
        onEnter: () => onEnter(element),
        insert: insertTyped,
    });
    element.addEventListener('beforeinput', (event) => typing.beforeInput(event));
    element.addEventListener('keydown', (event) => typing.keyDown(event));
    element.addEventListener('compositionstart', () => typing.compositionStarted());
    element.addEventListener('compositionend', () => typing.compositionEnded());
    element.addEventListener('input', (event) => {
        rewrites.edited(element);
        typing.input(event);
    });
    element.addEventListener('focus', () => rewrites.focused(element));
    element.addEventListener('blur', () => rewrites.left(element));
}

// Inserts typed text at the selection as typing would, on the undo stack where the browser
// still offers it.
function insertTyped(element, text) {
    if (document.queryCommandSupported?.('insertText') && document.execCommand('insertText', false, text)) return;
    element.setRangeText(text, element.selectionStart, element.selectionEnd, 'end');
    element.dispatchEvent(new Event('input', { bubbles: true }));
}

// Enter in a box: the box is rewritten as if left (so the calculation sees what the window's
// would), and the focus stays.
function computeFromBox(element) {
    rewrites.entered(element);
    compute();
}

function tablesFromBox(element) {
    rewrites.entered(element);
    computeTables();
}

// --- The calculation: the four box texts, each as its rewrite left it, in the worker.
const outputs = {
    totalReceived: $('编辑框6'),
    balance: $('编辑框7'),
    breakEvenTime: $('编辑框5'),
    checkEquation: $('编辑框8'),
};
let runs = 0;
let lastRun = null; // the run shown: its texts, the section's texts, results and chart
let tableAsks = 0; // the latest call for tables, by 开始计算 or by the section

// The section's module comes with the first tables, after the first figures: a first visit
// loads only what the figures need. Its calls go through one promise, so they keep their order.
let returnsLoaded = null;
function returns(call) {
    returnsLoaded ??= import('./returns_section.js').then(
        ({ ReturnsSection }) =>
            new ReturnsSection(
                document.querySelector('.returns'),
                () => new Worker(new URL('tables_worker.js', import.meta.url), { type: 'module' }),
            ),
        (error) => {
            console.error(error);
            $('returns-status').textContent = `回报表无法计算：${kFailureTexts.worker}，请重新载入页面。`;
            return null;
        },
    );
    returnsLoaded.then((section) => section && call(section));
}

async function compute() {
    const run = ++runs;
    ++tableAsks;
    if (returnsLoaded) returns((section) => section.stop()); // stale now: the worker's time goes to the new tables
    let texts;
    let options;
    let reply;
    try {
        const values = await rewrites.settledTexts(allElements);
        texts = Object.fromEntries(boxes.map(({ key }, i) => [key, values[i]]));
        options = Object.fromEntries(optionBoxes.map(({ key }, i) => [key, values[boxes.length + i]]));
        reply = await ask('run', { texts, plotWidth: plotWidth() });
    } catch (error) {
        const known = error instanceof CalcFailure;
        if (!known) console.error(error); // the worker's failures were told as they came
        if (run === runs) say(`无法计算：${known ? error.message : kFailureTexts.call}，请重新载入页面。`);
        return;
    }
    if (run !== runs) return; // a later press is on its way
    try {
        history.replaceState(history.state, '', shareFragment({ ...texts, ...options }));
    } catch {
        // An address longer than the browser takes: the figures still count, the link stays.
    }
    const { result } = reply;
    if (result.noticeDue) await showNotice();
    // Written in the window's order: 编辑框6, 编辑框7, 编辑框5, then the check equation.
    outputs.totalReceived.value = result.totalReceived;
    outputs.balance.value = result.balance;
    outputs.breakEvenTime.value = result.breakEvenTime;
    outputs.checkEquation.value = result.checkEquation;
    say(`回本时间 ${result.breakEvenTime}，共领取金额 ${result.totalReceived} 元，剩余金额 ${result.balance} 元。`);
    if (!performance.getEntriesByName('corvane-first-figure').length) performance.mark('corvane-first-figure');
    lastRun = { texts, options, ...reply };
    showChart(lastRun);
    returns((section) => section.show(texts, options));
    // The schedule in words comes after the chart: making it takes the longest.
    let summary = '';
    try {
        ({ summary } = await ask('summary', { texts }));
    } catch {
        // The worker's failure is on the page already.
    }
    if (run !== runs) return;
    $('chart-summary').textContent = summary;
    document.documentElement.dataset.computed = String(run);
}

$('calculator').addEventListener('submit', (event) => {
    event.preventDefault();
    compute();
});

// The tables again, for the results shown and the section's boxes as they are now; before
// anything is computed, everything.
async function computeTables() {
    if (!lastRun) return compute();
    const ask = ++tableAsks;
    const run = lastRun;
    let values;
    try {
        values = await rewrites.settledTexts(optionElements);
    } catch {
        return; // the worker's failure is on the page already
    }
    if (ask !== tableAsks || run !== lastRun) return; // a later press is on its way
    run.options = Object.fromEntries(optionBoxes.map(({ key }, i) => [key, values[i]]));
    try {
        history.replaceState(history.state, '', shareFragment({ ...run.texts, ...run.options }));
    } catch {
        // An address longer than the browser takes: the link stays.
    }
    returns((section) => section.show(run.texts, run.options));
}

$('returns-options').addEventListener('submit', (event) => {
    event.preventDefault();
    computeTables();
});

// --- The hundred-year notice: a modal dialog with one button; the focus goes back where
// it was when the dialog closes.
const notice = $('notice');
function showNotice() {
    const focused = document.activeElement;
    return new Promise((resolve) => {
        notice.addEventListener(
            'close',
            () => {
                if (focused && focused !== document.body && focused.isConnected) focused.focus();
                resolve();
            },
            { once: true },
        );
        notice.showModal();
    });
}
$('notice-ok').addEventListener('click', () => notice.close());

// --- The chart and its summary for screen readers; the schedule as a CSV file.
const chartSection = document.querySelector('.chart');
const canvas = $('chart');

function plotWidth() {
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = canvas.clientWidth || chartSection.parentElement.clientWidth - 2;
    return Math.max(1, Math.round((cssWidth - kMargin.left - kMargin.right) * ratio));
}

function showChart(run) {
    chartSection.hidden = false;
    $('chart-summary').textContent = '';
    paint(run);
    // Made for another width (the page was resized while the notice was open): again.
    if (run.plotWidth !== plotWidth()) redraw();
}

function paint(run) {
    canvas.dataset.columns = String(run.chart.length); // for the tests: the width it was made for
    performance.mark('corvane-chart-drawn');
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(canvas.clientWidth * ratio);
    canvas.height = Math.round(canvas.clientHeight * ratio);
    const style = getComputedStyle(document.documentElement);
    const color = (name) => style.getPropertyValue(`--${name}`).trim();
    drawChart(canvas, {
        chart: run.chart,
        plotWidth: plotWidth(),
        breakEvenText: run.result.breakEvenTime,
        noticeDue: run.result.noticeDue,
        ratio,
        font: style.fontFamily,
        colors: {
            grid: color('grid'),
            muted: color('muted'),
            payment: color('payment'),
            drawdown: color('drawdown'),
            breakEven: color('break-even'),
        },
    });
}

// A new width asks the worker for the shown run's chart on it (the run's own texts, so the
// answer is always that run's); a new colour scheme only repaints.
function redraw() {
    const run = lastRun;
    const width = plotWidth();
    ask('chart', { texts: run.texts, plotWidth: width }).then(
        ({ chart }) => {
            if (run !== lastRun) return; // a later run is shown meanwhile
            Object.assign(run, { chart, plotWidth: width });
            paint(run);
        },
        () => {},
    );
}
new ResizeObserver(() => {
    if (!lastRun || chartSection.hidden) return;
    paint(lastRun);
    if (plotWidth() !== lastRun.plotWidth) redraw();
}).observe(canvas);
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => lastRun && paint(lastRun));

$('csv').addEventListener('click', async (event) => {
    event.preventDefault();
    if (!lastRun) return;
    let csv;
    try {
        ({ csv } = await ask('csv', { texts: lastRun.texts }));
    } catch {
        return; // the worker's failure is on the page already
    }
    const url = URL.createObjectURL(csv);
    const link = document.createElement('a');
    link.href = url;
    link.download = 'corvane-calc-schedule.csv';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
});

// --- The share link: an address with the four texts fills the boxes, rewritten as leaving
// a box rewrites them, and computes.
function openShareLink() {
    const texts = parseShareFragment(location.hash);
    if (!texts) return;
    for (const { key, element } of allBoxes) {
        if (Object.hasOwn(texts, key)) rewrites.put(element, texts[key]);
    }
    compute();
}

// --- An update's reload keeps the boxes as they were: their texts, which were rewritten,
// the focus and the selection; the results again when they were those of the texts.
function snapshot() {
    const focus = allElements.indexOf(document.activeElement);
    const focused = allElements[focus];
    const shown = lastRun && { ...lastRun.texts, ...lastRun.options };
    return {
        boxes: allElements.map((element) => ({ text: element.value, settled: rewrites.isSettled(element) })),
        focus,
        selection: focused ? [focused.selectionStart, focused.selectionEnd] : [0, 0],
        computed: lastRun !== null && allBoxes.every(({ key, element }) => element.value === shown[key]),
    };
}

function restore(kept) {
    kept.boxes.forEach(({ text, settled }, i) => rewrites.put(allElements[i], text, settled));
    const focused = allElements[kept.focus];
    if (!focused) return;
    focused.focus();
    focused.setSelectionRange(...kept.selection);
}

// --- Start.
function start() {
    client = new WorkerClient(new Worker(new URL('worker.js', import.meta.url), { type: 'module' }), sayFailure);
    client.ask('ready').catch(() => {}); // a module that cannot work says so at once
    for (const element of elements) wireBox(element, computeFromBox);
    for (const element of optionElements) wireBox(element, tablesFromBox);
    const update = $('update');
    const kept = startUpdates({
        serviceWorker: () => (window.isSecureContext ? navigator.serviceWorker : undefined),
        storage: () => sessionStorage,
        version: document.querySelector('meta[name="corvane-version"]').content,
        boxCounts: [elements.length, allElements.length], // before the section's boxes, and now
        snapshot,
        restore,
        reload: () => location.reload(),
        say: (text) => (update.textContent = text),
        offlineReady: () => (page.dataset.offlineReady = 'true'),
    });
    if (!kept)
        openShareLink(); // the address holds the last computed texts, the kept boxes newer ones
    else if (kept.computed) compute();
    window.addEventListener('hashchange', openShareLink);
    page.dataset.started = 'true';
}
if (!page.hasAttribute('data-unsupported')) start();
