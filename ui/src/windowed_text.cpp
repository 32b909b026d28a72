/*
 * Keeps the whole text and its selection in m_state, while the text control edits only the
 * window's span. show lays out a window around a state's caret and records that state as
 * m_windowStart, the base for taking back the control's own edits. takeWindowText and
 * takeWindowSelection fold the control's changes back into m_state. replace, moveWindow, undo and
 * redo go through show, and so does select when it leaves the window. An anchor outside the window
 * stays in m_state, while the control's anchor sits at m_anchorEdge.
 */
#include "windowed_text.h"

#include "text_runs.h"

#include <algorithm>
#include <utility>

namespace corvane {

TextSpan WindowedText::selection() const
{
    // Ordered so that start <= end, whichever side of the anchor the caret is on.
    return {std::min(m_state.anchor, m_state.caret), std::max(m_state.anchor, m_state.caret)};
}

QString WindowedText::selectedText() const
{
    const TextSpan span = selection();
    return m_state.text.sliced(span.start, span.end - span.start);
}

QStringView WindowedText::windowText() const
{
    const TextSpan span = m_window.span;
    return QStringView(m_state.text).sliced(span.start, span.end - span.start);
}

bool WindowedText::isWindowed() const
{
    // An empty text has the window [0, 0) and is not windowed.
    return m_window.span.start > 0 || m_window.span.end < m_state.text.size();
}

bool WindowedText::inWindow(qsizetype position) const
{
    // Both ends count: a position at the window's end, where the caret can stand, is inside.
    return position >= m_window.span.start && position <= m_window.span.end;
}

qsizetype WindowedText::toWindow(qsizetype position) const
{
    const TextSpan span = m_window.span;
    // With the window [100, 200), the position 50 gives 0 and the position 250 gives 100, the
    // window's edge toward it.
    return std::clamp<qsizetype>(position - span.start, 0, span.end - span.start);
}

void WindowedText::show(TextState state)
{
    m_window = windowAround(state.text, state.caret, m_limits);
    // Measured against the new window before m_state changes. With the window [100, 200) and the
    // anchor at 20, the anchor is outer and its edge is 0.
    m_outerAnchor = !inWindow(state.anchor);
    m_anchorEdge = toWindow(state.anchor);
    m_state = state;
    // m_state took a copy, so this move leaves m_state whole.
    m_windowStart = std::move(state);
}

void WindowedText::reset(QString text)
{
    m_undo.clear();
    m_redo.clear();
    show({std::move(text), 0, 0});
}

void WindowedText::takeWindowText(QStringView windowText)
{
    TextSpan& span = m_window.span;
    m_state.text.replace(span.start, span.end - span.start, windowText.data(), windowText.size());
    // Only the end moves: the window grows or shrinks by the change in the control's length.
    span.end = span.start + windowText.size();
}

qsizetype WindowedText::anchorFor(qsizetype anchorInWindow, qsizetype caretInWindow) const
{
    return holdsOuterAnchor(anchorInWindow, caretInWindow) ? m_state.anchor
                                                           : m_window.span.start + anchorInWindow;
}

bool WindowedText::holdsOuterAnchor(qsizetype anchorInWindow, qsizetype caretInWindow) const
{
    // The outer anchor holds only while the control's selection is not empty and its anchor still
    // sits at the edge toward that outer anchor.
    return m_outerAnchor && anchorInWindow != caretInWindow && anchorInWindow == m_anchorEdge;
}

void WindowedText::takeWindowSelection(qsizetype anchorInWindow, qsizetype caretInWindow)
{
    m_outerAnchor = holdsOuterAnchor(anchorInWindow, caretInWindow);
    if (!m_outerAnchor)
        m_state.anchor = m_window.span.start + anchorInWindow;
    m_state.caret = m_window.span.start + caretInWindow;
}

bool WindowedText::windowShouldMove(const WindowCaret& caret) const
{
    // With kBoxWindow the margins are 4,096 units and 256 line breaks, and the window is overgrown
    // beyond 65,536 units or 4,096 paragraph breaks.
    const qsizetype margin = m_limits.characters / 8;
    const qsizetype lineMargin = m_limits.lineBreaks / 8;
    const bool textBefore = m_window.span.start > 0;
    const bool textAfter = m_window.span.end < m_state.text.size();
    const bool nearStart = textBefore && (m_window.startAtLineBreaks ? caret.line < lineMargin
                                                                     : caret.position < margin);
    const bool nearEnd =
        textAfter && (m_window.endAtLineBreaks ? caret.lines - 1 - caret.line < lineMargin
                                               : caret.length - caret.position < margin);
    // Typing alone can make a window too long.
    const bool overgrown =
        caret.length > 2 * m_limits.characters || caret.lines - 1 > 2 * m_limits.lineBreaks;
    return nearStart || nearEnd || overgrown;
}

void WindowedText::moveWindow(bool windowEdited)
{
    // The control forgets its steps when its window is replaced: what they changed is
    // taken back as one step, to the state the window was laid out from.
    if (windowEdited)
        push(m_undo, m_windowStart);
    show(m_state);
}

bool WindowedText::select(qsizetype anchor, qsizetype caret, bool windowEdited)
{
    m_state.anchor = std::clamp<qsizetype>(anchor, 0, length());
    m_state.caret = std::clamp<qsizetype>(caret, 0, length());
    // Both ends are still within the window, so the control's text stays as it is. The control now
    // holds the anchor itself.
    if (inWindow(anchor) && inWindow(caret)) {
        m_outerAnchor = false;
        return true;
    }
    moveWindow(windowEdited);
    return false;
}

void WindowedText::replace(TextSpan span, QStringView with, bool windowEdited)
{
    if (windowEdited)
        push(m_undo, m_windowStart);
    // Pushed after m_windowStart, so the first undo takes back the replacement, and the next one
    // takes back the control's earlier edits.
    push(m_undo, m_state);
    m_redo.clear();
    QString text = m_state.text;
    text.replace(span.start, span.end - span.start, with.data(), with.size());
    const qsizetype caret = span.start + with.size();
    show({std::move(text), caret, caret});
}

bool WindowedText::undo() { return step(m_undo, m_redo); }

bool WindowedText::redo() { return step(m_redo, m_undo); }

bool WindowedText::step(std::vector<TextState>& from, std::vector<TextState>& to)
{
    // With nothing to step to, no state changes.
    if (from.empty())
        return false;
    TextState next = std::move(from.back());
    from.pop_back();
    // The state left behind goes onto the other stack, so an undo followed by a redo comes back to
    // it.
    push(to, m_state);
    show(std::move(next));
    return true;
}

void WindowedText::push(std::vector<TextState>& history, TextState state)
{
    history.push_back(std::move(state));
    qsizetype held = 0;
    for (const TextState& each : history)
        held += each.text.size();
    // The oldest states are dropped until at most 32 remain and their texts hold at most 32 Mi
    // units in all. A single state is kept however long it is.
    while (history.size() > 1 && (history.size() > kHistorySteps || held > kHistoryUnits)) {
        held -= history.front().text.size();
        history.erase(history.begin());
    }
}

TextSpan WindowedText::runAt(qsizetype position) const
{
    // A whole-text position is first clamped to the window; the run is then sought in the whole
    // text, so it may reach past the window's edges.
    return runAround(m_state.text, m_window.span.start + toWindow(position));
}

}  // namespace corvane
