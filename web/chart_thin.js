// Thinning the account's month-by-month schedule for drawing: a schedule of millions of
// months becomes at most a few pieces per pixel column, without losing a single extreme.
// Pure functions, usable without a page.
//
// A schedule is given as columns of equal length `count` (the rows of the command line's
// --schedule, in order): lastMonth (Float64Array: the last month a row covers, counted
// from 1), months (Float64Array: how many months it covers, 1 or a run taken at once),
// phase (Uint8Array: kPayment or kDrawdown) and balance (Float32Array: at the end of
// lastMonth). Months are exact in a Float64 (at most 12 × 2^31 + 1200 of them).

export const kPayment = 0;
export const kDrawdown = 1;

// Phases seen in a column, as bits.
export const kPaymentBit = 1;
export const kDrawdownBit = 2;

// The pieces to draw the schedule with on an axis `width` pixels wide, in month order. The
// axis runs from month 0 (the account empty) to the last row's month; month m ends at
// x = m × width ÷ lastMonth.
//   { kind: 'column', x, min, max, first, last, phases }: the rows that end in pixel column x
//     (0 ≤ x < width): the least and greatest balance, the first and last in month order,
//     and the phases seen (kPaymentBit | kDrawdownBit). A NaN balance takes no part in
//     min/max/first/last; a column of NaNs only has min, max, first and last NaN.
//   { kind: 'run', x0, x1, from, to, phase }: a run of months taken at once that spans more
//     than one column, drawn as the straight line it is: from the balance before it (x0) to
//     the balance after it (x1); x0 and x1 are positions on the axis, not columns.
// Every balance of the schedule is either in a column's min..max or is the end of a run, so
// the drawing keeps the schedule's extremes.
//   thinSchedule({ count: 0, ... }, 300) -> []
export function thinSchedule(schedule, width) {
    const { count, lastMonth, months, phase, balance } = schedule;
    const pieces = [];
    if (count === 0 || !(width >= 1)) return pieces;
    const totalMonths = lastMonth[count - 1];
    if (!(totalMonths > 0)) return pieces;
    const positionOf = (month) => (month * width) / totalMonths;
    const columnOf = (month) => Math.min(width - 1, Math.max(0, Math.floor(positionOf(month - 1))));

    let column = null; // the column being filled
    let before = 0; // the balance before the current row: the account starts empty
    for (let i = 0; i < count; ++i) {
        const end = lastMonth[i];
        const start = end - months[i]; // the month before the row's first
        const value = balance[i];
        const rowPhase = phase[i] === kPayment ? kPaymentBit : kDrawdownBit;
        const x = columnOf(end);
        if (months[i] > 1 && columnOf(start + 1) !== x) {
            // A run over several columns: one straight piece.
            if (column) pieces.push(column);
            column = null;
            pieces.push({ kind: 'run', x0: positionOf(start), x1: positionOf(end), from: before, to: value, phase: rowPhase });
        } else {
            if (column && column.x !== x) {
                pieces.push(column);
                column = null;
            }
            if (!column) column = { kind: 'column', x, min: NaN, max: NaN, first: NaN, last: NaN, phases: 0 };
            column.phases |= rowPhase;
            if (!Number.isNaN(value)) {
                if (Number.isNaN(column.first)) {
                    column.first = column.min = column.max = value;
                } else {
                    if (value < column.min) column.min = value;
                    if (value > column.max) column.max = value;
                }
                column.last = value;
            }
        }
        before = value;
    }
    if (column) pieces.push(column);
    return pieces;
}

// The least and greatest finite balance among `pieces`, for the vertical axis; both 0 when
// there is none.
export function finiteRange(pieces) {
    let low = Infinity;
    let high = -Infinity;
    const take = (v) => {
        if (Number.isFinite(v)) {
            if (v < low) low = v;
            if (v > high) high = v;
        }
    };
    for (const piece of pieces) {
        if (piece.kind === 'column') {
            take(piece.min);
            take(piece.max);
        } else {
            take(piece.from);
            take(piece.to);
        }
    }
    return low <= high ? { low, high } : { low: 0, high: 0 };
}
