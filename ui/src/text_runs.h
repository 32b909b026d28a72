// Runs: the stretches of a box's text between white space, such as "18822.2", "-1.#INF",
// "755*24.93+2.99671=18825.14710283" or "62年11月". A double-click selects the run under
// the mouse, whole; dragging on from there extends the selection by whole runs. (The
// word rules of the text control stop at punctuation: "18822.2" would give "18822".)
//
// White space is every character Unicode gives the White_Space property: line breaks
// (U+2029 as the document holds them, U+2028, CR, LF), tabs, the space, the no-break
// space (a box copies it as a space), the ideographic space U+3000 that Chinese text and
// input methods use, and the other typographic spaces. A run never goes on past the end
// of a line. Everything else is part of a run, zero-width characters included.
//
// Positions count UTF-16 units, as in text_window.h; a run never splits a surrogate pair,
// since neither half of one is white space.
#pragma once

#include "text_window.h"

#include <QChar>
#include <QStringView>

namespace corvane {

// Whether `c` is white space, which ends a run.
bool isRunBreak(QChar c);

// Where the run that ends at `position` begins: `position` itself when the unit before
// it is white space or there is none.
//   startOfRun("ab 18822.2", 8)  ->  3
qsizetype startOfRun(QStringView text, qsizetype position);

// Where the run that begins at `position` ends: `position` itself when the unit at it is
// white space or there is none.
//   endOfRun("18822.2 ab", 2)  ->  7
qsizetype endOfRun(QStringView text, qsizetype position);

// The run that `position` touches, on either side; the empty span at `position` when
// white space (or an end of the text) lies on both sides of it.
//   runAround("ab 18822.2 c", 5)  ->  [3, 10)
//   runAround("ab  c", 3)         ->  [3, 3)
TextSpan runAround(QStringView text, qsizetype position);

// A selection, as the box keeps it: the end that stays, and the end with the caret.
struct RunSelection {
    qsizetype anchor;
    qsizetype caret;
};

// The selection of a drag that began with a double-click on the run `clicked` and is now
// over the run `reached` (either may be an empty span in white space): both runs and
// what lies between them. The anchor stays on the far side of `clicked`, the caret goes
// to the far side of `reached`.
//   clicked [3, 10), reached [11, 12)  ->  anchor 3, caret 12
//   clicked [3, 10), reached [0, 2)    ->  anchor 10, caret 0
//   clicked [3, 10), reached [3, 10)   ->  anchor 3, caret 10
RunSelection extendByRuns(TextSpan clicked, TextSpan reached);

}  // namespace corvane
