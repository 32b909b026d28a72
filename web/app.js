// The page's wiring: the four boxes, the button, the results, the notice, the chart and the
// share link. Every rule lives elsewhere: the typed-character filter in input_rules.js, the
// share link's fragment in share_link.js, the calculation and the rewriting of a left box
// in the worker (worker.js, over calc.js), the drawing in chart.js.

import { InputMode, applyCommit, filterTypedText } from './input_rules.js';
import { kShareKeys, parseShareFragment, shareFragment } from './share_link.js';
import { drawChart, kMargin } from './chart.js';

const $ = (id) => document.getElementById(id);

// The input boxes 编辑框1 to 编辑框4, in the order the calculation reads them, and their keys.
const boxes = kShareKeys.map((key, i) => ({ key, element: $(`编辑框${i + 1}`) }));
const modeOf = (element) => element.dataset.mode;

// --- The worker: every call is answered in the order it was made.
const worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
let nextCall = 0;
const pendingCalls = new Map();
worker.addEventListener('message', ({ data }) => {
    const call = pendingCalls.get(data.id);
    if (!call) return;
    pendingCalls.delete(data.id);
    if (data.error) {
        say(`计算模块出错：${data.error}`);
        call.reject(new Error(data.error));
    }
    else call.resolve(data);
});
worker.addEventListener('error', (event) => {
    event.preventDefault();
    say('计算模块未能载入：请重新载入页面。');
    for (const call of pendingCalls.values()) call.reject(new Error('worker'));
    pendingCalls.clear();
});
function ask(type, payload) {
    const id = ++nextCall;
    return new Promise((resolve, reject) => {
        pendingCalls.set(id, { resolve, reject });
        worker.postMessage({ id, type, ...payload });
    });
}

const status = $('status');
function say(text) {
    status.textContent = text;
}

// --- Leaving a box rewrites its text (normalizeIntegerInput / normalizeRealInput), each
// time, as the window's boxes do. The rewrite runs in the worker; the calculation waits for
// every rewrite asked before it.
let rewrites = Promise.resolve();
const rewrittenInPlace = new WeakSet(); // rewritten by Enter, and not edited or left since
function rewrite(element) {
    const text = element.value;
    const selectionStart = element.selectionStart;
    const done = ask('normalize', { mode: modeOf(element), text }).then(({ text: rewritten }) => {
        // Typed on meanwhile: the box's new text wins, and it is rewritten when left.
        if (element.value !== text || rewritten === text) return;
        element.value = rewritten;
        // The caret only in a box that has the focus (Enter): older WebKit (as Safari 16.0)
        // moves the focus to a box whose selection is set, taking it from the box the
        // person went on to.
        if (document.activeElement !== element) return;
        const caret = Math.min(selectionStart, rewritten.length);
        element.setSelectionRange(caret, caret);
    }, () => {}); // the worker said why, on the page
    rewrites = rewrites.then(() => done, () => done);
    return done;
}

// --- Typing goes through the filter; pasting and dropping do not. An input method's
// composition is never touched while it lasts; its commit is filtered when it ends.
for (const { element } of boxes) {
    let composition = null; // the box's text and selection when a composition began
    element.addEventListener('beforeinput', (event) => {
        if (event.isComposing) return;
        const type = event.inputType;
        if (type === 'insertLineBreak' || type === 'insertParagraph') {
            // A phone keyboard's Go key (and Enter where keydown does not tell it).
            event.preventDefault();
            computeFromBox(element);
            return;
        }
        if (type !== 'insertText' && type !== 'insertReplacementText') return;
        const typed = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
        const kept = filterTypedText(modeOf(element), typed);
        if (kept === typed) return;
        event.preventDefault();
        if (kept) insertTyped(element, kept);
    });
    element.addEventListener('compositionstart', () => {
        composition = { text: element.value, start: element.selectionStart, end: element.selectionEnd };
    });
    const commit = () => {
        if (!composition) return;
        const fixed = applyCommit(modeOf(element), composition.text, composition.start, composition.end, element.value);
        if (fixed) {
            element.value = fixed.text;
            element.setSelectionRange(fixed.caret, fixed.caret);
        }
    };
    element.addEventListener('compositionend', () => {
        commit();
        // Some browsers put the committed text in only after compositionend: once more then.
        const again = composition;
        setTimeout(() => {
            if (composition === again) commit();
            if (composition === again) composition = null;
        }, 0);
    });
    element.addEventListener('input', (event) => {
        rewrittenInPlace.delete(element);
        if (!event.isComposing && composition && event.inputType === 'insertFromComposition') commit();
    });
    element.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' || event.isComposing || event.keyCode === 229) return;
        if (event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
        event.preventDefault(); // Enter computes: the web's convention (see README)
        computeFromBox(element);
    });
    element.addEventListener('focus', () => rewrittenInPlace.delete(element));
    element.addEventListener('blur', () => {
        if (rewrittenInPlace.has(element)) rewrittenInPlace.delete(element);
        else rewrite(element);
    });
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
    rewrite(element);
    rewrittenInPlace.add(element);
    compute();
}

// --- The calculation: the four box texts as they stand, in the worker.
const outputs = {
    totalReceived: $('编辑框6'),
    balance: $('编辑框7'),
    breakEvenTime: $('编辑框5'),
    checkEquation: $('编辑框8'),
};
let runs = 0;
let lastRun = null;

async function compute() {
    const run = ++runs;
    await rewrites;
    const texts = Object.fromEntries(boxes.map(({ key, element }) => [key, element.value]));
    let reply;
    try {
        reply = await ask('run', { texts, plotWidth: plotWidth() });
    } catch {
        return;
    }
    if (run !== runs) return; // a later press is on its way
    try {
        history.replaceState(history.state, '', shareFragment(texts));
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
    lastRun = reply;
    showChart(reply);
    document.documentElement.dataset.computed = String(run);
}

$('calculator').addEventListener('submit', (event) => {
    event.preventDefault();
    compute();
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

function showChart(reply) {
    chartSection.hidden = false;
    $('chart-summary').textContent = reply.summary;
    paint(reply);
}

function paint(reply) {
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = canvas.clientWidth;
    const cssHeight = canvas.clientHeight;
    canvas.width = Math.round(cssWidth * ratio);
    canvas.height = Math.round(cssHeight * ratio);
    const style = getComputedStyle(document.documentElement);
    const color = (name) => style.getPropertyValue(`--${name}`).trim();
    drawChart(canvas, {
        pieces: reply.pieces,
        plotWidth: reply.plotWidth,
        totalMonths: reply.totalMonths,
        breakEvenText: reply.result.breakEvenTime,
        noticeDue: reply.result.noticeDue,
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

// A new width thins the schedule again; a new colour scheme only repaints.
let resizing = 0;
new ResizeObserver(() => {
    if (!lastRun || chartSection.hidden) return;
    const width = plotWidth();
    if (width === lastRun.plotWidth) return paint(lastRun);
    const request = ++resizing;
    ask('thin', { plotWidth: width }).then((thinned) => {
        if (request !== resizing || !lastRun) return;
        Object.assign(lastRun, thinned);
        paint(lastRun);
    }, () => {});
}).observe(canvas);
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => lastRun && paint(lastRun));

$('csv').addEventListener('click', async (event) => {
    event.preventDefault();
    if (!lastRun) return;
    const { csv } = await ask('csv', {});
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
async function openShareLink() {
    const texts = parseShareFragment(location.hash);
    if (!texts) return;
    const filled = boxes.filter(({ key }) => Object.hasOwn(texts, key));
    for (const { key, element } of filled) element.value = texts[key];
    await Promise.all(filled.map(({ element }) => rewrite(element)));
    compute();
}
window.addEventListener('hashchange', openShareLink);
openShareLink();

// --- Offline: the service worker keeps every file of the page. A new version takes over at
// the next visit and the page says so, so that no stale copy gives its figures quietly.
const version = document.querySelector('meta[name="corvane-version"]').content;
const update = $('update');
if ('serviceWorker' in navigator && window.isSecureContext) {
    const hadController = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (!hadController) return;
        sessionStorage.setItem('corvane-updated', version);
        location.reload();
    });
    if (sessionStorage.getItem('corvane-updated')) {
        sessionStorage.removeItem('corvane-updated');
        update.textContent = `· 已更新到新版本 ${version}`;
    }
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});
    navigator.serviceWorker.ready.then(() => {
        if (!update.textContent) update.textContent = '· 已可离线使用';
        document.documentElement.dataset.offlineReady = 'true';
    });
}
