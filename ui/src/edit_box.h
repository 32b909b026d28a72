// EditBox: the window's multi-line, wrapping, one-line-high text box, in one of three
// input modes. It applies the typed-character filter and the rewrite on leaving (both
// in input_rules.h) and takes Enter as a line break in the input modes.
//
// A box holds a text of any length. Its text control (the QPlainTextEdit it is) holds a
// window of the text around the caret, at most kBoxWindow long (text_window.h), and the
// box keeps the text before and after the window itself; the window moves with the
// caret. Whatever works on the whole text goes through the box: getBoxText, the
// selection's ends, select all, the start and end of the text, copy and cut, paste,
// undo and redo, and the run that a double-click selects. Within a short text the window
// is the whole text and the text control does all of it.
#pragma once

#include "input_rules.h"
#include "text_runs.h"
#include "text_window.h"

#include <QPlainTextEdit>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class EditBox : public QPlainTextEdit {
    Q_OBJECT

public:
    EditBox(InputMode mode, QWidget* parent = nullptr);

    InputMode inputMode() const { return m_mode; }
    bool isInputBox() const { return m_mode != InputMode::readOnly; }

    // Positions in the whole text, in UTF-16 units, a line break counting one.
    qsizetype textLength() const;
    qsizetype caretPosition() const;
    qsizetype anchorPosition() const;  // the selection's other end; the caret without one
    // Moves the caret, dropping the selection, and brings it into view.
    void placeCaret(qsizetype position);

    // The whole text, line breaks as U+2029.
    QString wholeText() const;
    // Replaces the whole text, caret at the start, history of edits emptied.
    void resetText(const QString& text);

    // Undo and redo over the whole text: the text control's own steps within the
    // window, then the box's for what the control cannot take back.
    void undoStep();
    void redoStep();
    void selectWholeText();

protected:
    // Pastes, middle-click pastes of the X11 selection and drops all end here.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    // Copy, cut and drags take the selection from here.
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A double-click selects the run under the mouse (text_runs.h); a drag on from it
    // extends the selection by runs.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A state of the whole text, for undo and redo.
    struct Snapshot {
        QString text;  // line breaks as U+2029
        qsizetype caret;
        qsizetype anchor;
    };

    bool isWindowed() const { return !m_before.isEmpty() || !m_after.isEmpty(); }
    bool hasOuterSelection() const;
    TextSpan selectionSpan() const;  // in the whole text
    Snapshot snapshot() const;
    // Hands the text control the window around the snapshot's caret.
    void showWindow(const Snapshot& state);
    // Moves the window when the caret comes near one of its edges.
    void keepCaretInWindow();
    // Keeps the edits made within the window for undo, before the window is replaced.
    void keepWindowEdits();
    // Replaces [from, to) of the whole text, as one step to undo.
    void replaceRange(qsizetype from, qsizetype to, const QString& documentText);
    // Removes a selection that reaches beyond the window; true if there was one.
    bool removeOuterSelection();
    // Sets the selection in the whole text, moving the window where the caret goes.
    void select(qsizetype anchor, qsizetype caret);
    // Adds a state to the undo or the redo history, dropping the oldest beyond its limits.
    static void keep(std::vector<Snapshot>& history, Snapshot state);
    // One step of undo (from m_undo to m_redo) or of redo (the other way).
    void stepThroughHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    bool canUndo() const;
    bool canRedo() const;
    bool handleWholeTextKey(QKeyEvent& event);
    void cutSelection();
    void deleteSelection();
    void rewriteOnLeaving();
    // The position in the whole text nearest to a point of the viewport.
    qsizetype positionAt(const QPoint& point) const;
    // The run around a position of the whole text, before and after the window included.
    TextSpan runAt(qsizetype position) const;

    InputMode m_mode;
    QString m_before;  // the text before the window, line breaks as U+2029
    QString m_after;   // and after it
    // The selection's anchor when it lies outside the window (the text control's
    // anchor is then the window's edge, m_anchorInWindow); -1 when there is none.
    qsizetype m_outerAnchor = -1;
    int m_anchorInWindow = 0;
    bool m_startAtBreaks = false;  // the window's edges were set by its limit of line breaks
    bool m_endAtBreaks = false;
    Snapshot m_windowBase;  // the text when the window was last set
    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
    bool m_settingWindow = false;
    bool m_checkQueued = false;
    bool m_mouseHeld = false;
    // The run a double-click selected, in the whole text, while the button stays held.
    std::optional<TextSpan> m_clickedRun;
};

// The text the box holds, in UTF-8, line breaks as "\r\n"; empty for an empty box.
std::string getBoxText(const EditBox& box);

// Replaces the whole text of the box (read-only and hidden boxes too) and shows it from
// its first line, caret at the start. The text is stored as given: no filter, no rewrite.
void setBoxText(EditBox& box, std::string_view text);

}  // namespace corvane
