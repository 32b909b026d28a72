// WindowedText: the whole text of a box, the window of it that the box's text control
// lays out (text_window.h), the selection in whole-text positions, and the states of the
// whole text that undo and redo step through. No widgets: the box (edit_box.h) hands its
// text control the window, and reports back what the control did inside it.
//
// Positions count UTF-16 units of the text in its document form, every line break one
// U+2029 (toDocumentText). Within a window the text control edits by itself and keeps
// its own undo steps; the text here learns of those edits through takeWindowText and
// takeWindowSelection, and keeps whole-text states only for what the control cannot take
// back: an edit that laid out a new window, and the control's edits when their window is
// left.
#pragma once

#include "text_window.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace corvane {

// A state of the whole text, with the selection's ends (the same position for a caret
// alone).
struct TextState {
    QString text;
    qsizetype caret = 0;
    qsizetype anchor = 0;
};

// Where the caret stands in the window the text control holds.
struct WindowCaret {
    qsizetype position;  // in the window
    qsizetype length;    // of the window
    qsizetype line;      // the caret's paragraph, from 0
    qsizetype lines;     // the window's paragraphs
};

class WindowedText {
public:
    // How many states undo keeps at most, and how many UTF-16 units they hold in all (the
    // newest state is always kept, whatever its length).
    static constexpr std::size_t kHistorySteps = 32;
    static constexpr qsizetype kHistoryUnits = 32 * 1024 * 1024;

    explicit WindowedText(WindowLimits limits = kBoxWindow) : m_limits(limits) {}

    // The whole text, the window's part as last taken from the text control.
    const QString& text() const { return m_state.text; }
    qsizetype length() const { return m_state.text.size(); }
    qsizetype caret() const { return m_state.caret; }
    qsizetype anchor() const { return m_state.anchor; }
    const TextState& state() const { return m_state; }
    TextSpan selection() const;
    QString selectedText() const;

    // The window: its span in the whole text, and which edges its line-break limit set.
    const TextWindow& window() const { return m_window; }
    QStringView windowText() const;
    // Whether there is text beyond the window on either side.
    bool isWindowed() const;
    bool inWindow(qsizetype position) const;
    // A position of the whole text as a position of the window, clamped to the window.
    qsizetype toWindow(qsizetype position) const;
    // Whether the selection's anchor lies outside the window: the text control then holds
    // only the part of the selection inside, from the window's edge.
    bool hasOuterSelection() const { return m_outerAnchor; }

    // Takes `state` and lays out the window around its caret; the control's edits in
    // this window start from it.
    void show(TextState state);
    // A new text: caret at its start, nothing to undo or redo.
    void reset(QString text);

    // The text control's window now holds `windowText`: the whole text follows.
    void takeWindowText(QStringView windowText);
    // The control's selection, in positions of its window. An anchor outside the window
    // stays as long as the control's selection still starts at the window's edge where
    // that anchor is held; once the selection leaves it, the anchor is the control's.
    void takeWindowSelection(qsizetype anchorInWindow, qsizetype caretInWindow);
    // The anchor that takeWindowSelection would take, without taking it.
    qsizetype anchorFor(qsizetype anchorInWindow, qsizetype caretInWindow) const;

    // Whether the window is to be laid out again around the caret: the caret is within
    // an eighth of the limit of an edge beyond which there is more text (counted in line
    // breaks where line breaks set that edge, in characters elsewhere), or edits inside
    // the window have made it more than twice the limits long.
    bool windowShouldMove(const WindowCaret& caret) const;

    // Lays out the window again around the caret, the control's edits in the old window
    // (`windowEdited`) becoming one step to undo.
    void moveWindow(bool windowEdited);
    // Selects from `anchor` to `caret` in the whole text, each taken into it. Inside the window the
    // window stays and true is returned; otherwise the window is laid out around the caret (the
    // control's edits in the old window, `windowEdited`, becoming one step to undo) and false is
    // returned.
    bool select(qsizetype anchor, qsizetype caret, bool windowEdited);
    // Replaces `span` by `with` as one step to undo (preceded by the control's edits in
    // the window, if `windowEdited`), caret after the new text, and lays out the window
    // there. Nothing is left to redo.
    void replace(TextSpan span, QStringView with, bool windowEdited);

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // One step back or forth through the states kept; false when there is none.
    bool undo();
    bool redo();
    // An edit in the control ends what there was to redo.
    void clearRedo() { m_redo.clear(); }

    // The run of characters between white space around a position (text_runs.h), within
    // the window or reaching beyond it; the position is taken into the window first.
    TextSpan runAt(qsizetype position) const;

private:
    // Whether the control's selection still starts at the edge where the outer anchor is
    // held.
    bool holdsOuterAnchor(qsizetype anchorInWindow, qsizetype caretInWindow) const;
    static void push(std::vector<TextState>& history, TextState state);
    // One step from `from` to `to`.
    bool step(std::vector<TextState>& from, std::vector<TextState>& to);

    WindowLimits m_limits;
    TextState m_state;
    TextWindow m_window{{0, 0}};
    TextState m_windowStart;  // the state when the window was laid out
    // The anchor lies outside the window, and the control's anchor is held at
    // m_anchorEdge, the window's edge toward it.
    bool m_outerAnchor = false;
    qsizetype m_anchorEdge = 0;
    std::vector<TextState> m_undo;
    std::vector<TextState> m_redo;
};

}  // namespace corvane
