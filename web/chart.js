// Drawing the thinned schedule (chart_thin.js) on a canvas: the balance month by month, the
// payment years and the drawdown in their two colours, runs of months as straight lines, the
// break-even month marked at the end. Only drawing: the pieces come from the worker.

import { finiteRange, kPaymentBit } from './chart_thin.js';

// The room around the plot, in CSS pixels.
export const kMargin = Object.freeze({ left: 64, right: 12, top: 12, bottom: 28 });

// A "nice" step (1, 2 or 5 times a power of ten) that cuts `span` into about `parts` parts.
function niceStep(span, parts) {
    const raw = span / parts;
    const power = 10 ** Math.floor(Math.log10(raw));
    for (const factor of [1, 2, 5, 10]) if (factor * power >= raw) return factor * power;
    return 10 * power;
}

// An axis figure, short: 12000 -> "12000", 1.5e7 -> "1.5e7".
function axisText(value) {
    if (value === 0) return '0';
    const magnitude = Math.abs(value);
    if (magnitude >= 1e6 || magnitude < 1e-3) return value.toExponential(1).replace('.0e', 'e').replace('e+', 'e');
    return String(Number(value.toPrecision(6)));
}

// Draws `pieces` (thinned for a plot `plotWidth` device pixels wide) on `canvas`.
// `totalMonths` is the schedule's last month, the break-even month (the horizon when
// `noticeDue`); `colors` the page's
// CSS colours by name; `ratio` the device pixels per CSS pixel.
export function drawChart(canvas, { pieces, plotWidth, totalMonths, breakEvenText, noticeDue, colors, ratio, font }) {
    const context = canvas.getContext('2d');
    const width = canvas.width;
    const height = canvas.height;
    const left = Math.round(kMargin.left * ratio);
    const top = Math.round(kMargin.top * ratio);
    const plotHeight = height - top - Math.round(kMargin.bottom * ratio);
    context.clearRect(0, 0, width, height);
    if (plotHeight <= 0 || plotWidth <= 0 || !(totalMonths > 0)) return;

    // 1. The vertical scale: the finite balances and zero, with a little room.
    let { low, high } = finiteRange(pieces);
    low = Math.min(low, 0);
    high = Math.max(high, 0);
    if (high === low) high = low + 1;
    const yStep = niceStep(high - low, 4);
    low = Math.floor(low / yStep) * yStep;
    high = Math.ceil(high / yStep) * yStep;
    const yOf = (value) => {
        if (value === Infinity) return top;
        if (value === -Infinity) return top + plotHeight;
        return top + plotHeight - ((value - low) / (high - low)) * plotHeight;
    };

    // 2. The grid and the axes' figures: balances on the left, years along the bottom.
    context.font = `${Math.round(12 * ratio)}px ${font}`;
    context.lineWidth = Math.max(1, Math.round(ratio));
    context.strokeStyle = colors.grid;
    context.fillStyle = colors.muted;
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    for (let value = low; value <= high + yStep / 2; value += yStep) {
        const y = Math.round(yOf(value)) + 0.5;
        context.beginPath();
        context.moveTo(left, y);
        context.lineTo(left + plotWidth, y);
        context.stroke();
        context.fillText(axisText(value), left - 6 * ratio, y);
    }
    const totalYears = totalMonths / 12;
    const xStep = Math.max(niceStep(totalYears, Math.max(2, Math.floor(plotWidth / (80 * ratio)))), 1);
    context.textAlign = 'center';
    context.textBaseline = 'top';
    for (let year = 0; year <= totalYears + 1e-9; year += xStep) {
        const x = left + (year * 12 * plotWidth) / totalMonths;
        const label = year === 0 ? '0' : `${axisText(year)}年`;
        const half = context.measureText(label).width / 2;
        context.fillText(label, Math.min(x, width - half - 2 * ratio), top + plotHeight + 6 * ratio);
    }

    // 3. The balance: each piece in its phase's colour, joined to the one before.
    context.lineWidth = Math.max(1.5, 2 * ratio);
    context.lineJoin = 'round';
    let previous = { x: left, y: yOf(0) }; // the account starts empty
    const line = (color, points) => {
        context.strokeStyle = color;
        context.beginPath();
        context.moveTo(previous.x, previous.y);
        for (const [x, value] of points) {
            if (Number.isNaN(value)) continue;
            context.lineTo(x, yOf(value));
            previous = { x, y: yOf(value) };
        }
        context.stroke();
    };
    for (const piece of pieces) {
        if (piece.kind === 'run') {
            const color = piece.phase === kPaymentBit ? colors.payment : colors.drawdown;
            line(color, [[left + piece.x0, piece.from], [left + piece.x1, piece.to]]);
            continue;
        }
        const color = piece.phases === kPaymentBit ? colors.payment : colors.drawdown;
        const x = left + piece.x + 0.5;
        line(color, [[x, piece.first]]);
        if (piece.min !== piece.max) {
            context.beginPath();
            context.moveTo(x, yOf(piece.min));
            context.lineTo(x, yOf(piece.max));
            context.stroke();
        }
        line(color, [[x, piece.last]]);
    }

    // 4. The break-even month: the end of the schedule, marked and named.
    const endX = left + plotWidth;
    context.strokeStyle = colors.breakEven;
    context.fillStyle = colors.breakEven;
    context.lineWidth = Math.max(1, 2 * ratio);
    context.setLineDash([4 * ratio, 4 * ratio]);
    context.beginPath();
    context.moveTo(endX - context.lineWidth / 2, top);
    context.lineTo(endX - context.lineWidth / 2, top + plotHeight);
    context.stroke();
    context.setLineDash([]);
    context.beginPath();
    context.arc(previous.x, previous.y, 4 * ratio, 0, 2 * Math.PI);
    context.fill();
    context.textAlign = 'right';
    context.textBaseline = 'top';
    context.fillText(noticeDue ? `${breakEvenText}也不能回本` : `回本 ${breakEvenText}`, endX - 8 * ratio, top + 4 * ratio);
}
