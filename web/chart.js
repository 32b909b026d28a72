// Drawing the account's chart on a canvas: for every pixel column, the least and the
// greatest balance of the months it shows (calc.js chartOfAccount, exact for any account),
// the payment years and the drawdown in their two colours, the break-even month marked at
// the end. Only drawing and the scale's arithmetic: the columns come from the worker.

// The room around the plot, in CSS pixels.
export const kMargin = Object.freeze({ left: 64, right: 12, top: 12, bottom: 28 });

// A "nice" step (1, 2 or 5 times a power of ten) that cuts `span` into about `parts` parts.
//   niceStep(10000, 4) -> 5000; niceStep(0.3, 4) -> 0.1
export function niceStep(span, parts) {
    const raw = span / parts;
    const power = 10 ** Math.floor(Math.log10(raw));
    for (const factor of [1, 2, 5, 10]) if (factor * power >= raw) return factor * power;
    return 10 * power;
}

// An axis figure, short: 12000 -> "12000", 1.5e7 -> "1.5e7", 0.25 -> "0.25".
export function axisText(value) {
    if (value === 0) return '0';
    const magnitude = Math.abs(value);
    if (magnitude >= 1e6 || magnitude < 1e-3) return value.toExponential(1).replace('.0e', 'e').replace('e+', 'e');
    return String(Number(value.toPrecision(6)));
}

// The vertical axis for a chart: from a nice figure at or below the least finite balance
// (and 0) to one at or above the greatest, in steps of `step`. Infinities are drawn at the
// plot's edges and NaNs not at all, so neither counts.
//   balanceAxis(chart of the defaults) -> { low: 0, high: 10000, step: 2500 }
export function balanceAxis(chart) {
    let low = 0;
    let high = 0;
    const ranges = [chart.paymentLeast, chart.paymentGreatest, chart.drawdownLeast, chart.drawdownGreatest];
    for (const values of ranges) {
        for (const value of values) {
            if (!Number.isFinite(value)) continue;
            if (value < low) low = value;
            if (value > high) high = value;
        }
    }
    if (high === low) high = low + 1;
    const step = niceStep(high - low, 4);
    return { low: Math.floor(low / step) * step, high: Math.ceil(high / step) * step, step };
}

// Draws `chart` (its columns made for a plot `chart.length` device pixels wide) on
// `canvas`, whose plot is `plotWidth` device pixels wide (the same, unless the canvas was
// resized since). `colors` are the page's CSS colours by name; `ratio` the device pixels
// per CSS pixel.
export function drawChart(canvas, { chart, plotWidth, breakEvenText, noticeDue, colors, ratio, font }) {
    const context = canvas.getContext('2d');
    const top = Math.round(kMargin.top * ratio);
    const plot = {
        left: Math.round(kMargin.left * ratio),
        top,
        width: plotWidth,
        height: canvas.height - top - Math.round(kMargin.bottom * ratio),
    };
    context.clearRect(0, 0, canvas.width, canvas.height);
    if (plot.height <= 0 || plot.width <= 0 || chart.length === 0) return;

    // 1. The vertical scale.
    const axis = balanceAxis(chart);
    const yOf = (value) => {
        if (value === Infinity) return plot.top;
        if (value === -Infinity) return plot.top + plot.height;
        return plot.top + plot.height - ((value - axis.low) / (axis.high - axis.low)) * plot.height;
    };
    // 2. The grid and the axes' figures; 3. the balance; 4. the break-even month.
    drawGrid(context, {
        plot,
        axis,
        yOf,
        totalMonths: chart.totalMonths,
        canvasWidth: canvas.width,
        colors,
        ratio,
        font,
    });
    drawBalance(context, { plot, chart, yOf, colors, ratio });
    drawBreakEven(context, { plot, yOf, lastBalance: chart.lastBalance, breakEvenText, noticeDue, colors, ratio });
}

// The grid and the axes' figures: balances on the left, years along the bottom.
function drawGrid(context, { plot, axis, yOf, totalMonths, canvasWidth, colors, ratio, font }) {
    context.font = `${Math.round(12 * ratio)}px ${font}`;
    context.lineWidth = Math.max(1, Math.round(ratio));
    context.strokeStyle = colors.grid;
    context.fillStyle = colors.muted;
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    for (let value = axis.low; value <= axis.high + axis.step / 2; value += axis.step) {
        const y = Math.round(yOf(value)) + 0.5;
        context.beginPath();
        context.moveTo(plot.left, y);
        context.lineTo(plot.left + plot.width, y);
        context.stroke();
        context.fillText(axisText(value), plot.left - 6 * ratio, y);
    }
    const totalYears = totalMonths / 12;
    const xStep = Math.max(niceStep(totalYears, Math.max(2, Math.floor(plot.width / (80 * ratio)))), 1);
    context.textAlign = 'center';
    context.textBaseline = 'top';
    for (let year = 0; year <= totalYears + 1e-9; year += xStep) {
        const x = plot.left + (year * 12 * plot.width) / totalMonths;
        const label = year === 0 ? '0' : `${axisText(year)}年`;
        const half = context.measureText(label).width / 2;
        context.fillText(label, Math.min(x, canvasWidth - half - 2 * ratio), plot.top + plot.height + 6 * ratio);
    }
}

// The balance: in each column a bar from the least to the greatest balance of its months, a
// line's width thick, the payment months first, the drawdown's over them.
function drawBalance(context, { plot, chart, yOf, colors, ratio }) {
    const thickness = Math.max(1.5, 2 * ratio);
    const scale = plot.width / chart.length;
    const bars = (least, greatest, color) => {
        context.fillStyle = color;
        for (let x = 0; x < chart.length; ++x) {
            if (Number.isNaN(least[x])) continue;
            const yTop = yOf(greatest[x]) - thickness / 2;
            const yBottom = yOf(least[x]) + thickness / 2;
            context.fillRect(plot.left + x * scale, yTop, Math.max(scale, 1), yBottom - yTop);
        }
    };
    bars(chart.paymentLeast, chart.paymentGreatest, colors.payment);
    bars(chart.drawdownLeast, chart.drawdownGreatest, colors.drawdown);
}

// The break-even month: the end of the schedule, marked and named.
function drawBreakEven(context, { plot, yOf, lastBalance, breakEvenText, noticeDue, colors, ratio }) {
    const endX = plot.left + plot.width;
    context.strokeStyle = colors.breakEven;
    context.fillStyle = colors.breakEven;
    context.lineWidth = Math.max(1, 2 * ratio);
    context.setLineDash([4 * ratio, 4 * ratio]);
    context.beginPath();
    context.moveTo(endX - context.lineWidth / 2, plot.top);
    context.lineTo(endX - context.lineWidth / 2, plot.top + plot.height);
    context.stroke();
    context.setLineDash([]);
    if (!Number.isNaN(lastBalance)) {
        context.beginPath();
        context.arc(endX - context.lineWidth / 2, yOf(lastBalance), 4 * ratio, 0, 2 * Math.PI);
        context.fill();
    }
    context.textAlign = 'right';
    context.textBaseline = 'top';
    context.fillText(
        noticeDue ? `${breakEvenText}也不能回本` : `回本 ${breakEvenText}`,
        endX - 8 * ratio,
        plot.top + 4 * ratio,
    );
}
