// EditBox: the window's multi-line, wrapping, one-line-high text box, in one of three
// input modes. It applies the typed-character filter and the rewrite on leaving (both
// in input_rules.h) and takes Enter as a line break in the input modes.
//
// A box holds a text of any length, in a WindowedText (windowed_text.h): the whole text,
// the selection and the states to undo. Its text control (the QPlainTextEdit it is)
// lays out only the window of the text around the caret; the box turns the control's
// events into operations on the whole text and shows the window they leave. Whatever
// works on the whole text goes through the box: getBoxText, the selection's ends, select
// all, the start and end of the text, copy and cut, paste, undo and redo, and the run
// that a double-click selects. The control's own members that would act on the window
// alone (its text, its cursor, its document, its select all, undo and redo) are not
// open to callers; the box's members of the same names act on the whole text.
#pragma once

#include "input_rules.h"
#include "text_runs.h"
#include "text_window.h"
#include "windowed_text.h"

#include <QPlainTextEdit>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class EditBox : public QPlainTextEdit {
    Q_OBJECT

public:
    EditBox(InputMode mode, QWidget* parent = nullptr);

    InputMode inputMode() const { return m_mode; }
    bool isInputBox() const { return m_mode != InputMode::readOnly; }

    // The whole text, line breaks as U+2029.
    QString wholeText() const;
    // Positions in the whole text, in UTF-16 units, a line break counting one.
    qsizetype textLength() const;
    qsizetype caretPosition() const;
    qsizetype anchorPosition() const;  // the selection's other end; the caret without one
    bool hasSelection() const { return anchorPosition() != caretPosition(); }
    QString selectedText() const;  // line breaks as U+2029

    // Moves the caret, dropping the selection, and brings it into view.
    void placeCaret(qsizetype position);
    // Selects from `anchor` to `caret`, moving the window where the caret goes.
    void select(qsizetype anchor, qsizetype caret);
    // Replaces the whole text, caret at the start, nothing to undo or redo.
    void resetText(const QString& text);

    // What the box draws: the window of the text as it is laid out, to be read only.
    const QTextDocument& shownDocument() const { return *document(); }
    // The caret's rectangle in the viewport at a position of the whole text; an empty
    // rectangle when the position lies beyond the window.
    QRect cursorRectAt(qsizetype position) const;

    // The text control's slots of the same names, for the whole text: a call by name
    // finds these too.
public slots:
    void selectAll();
    // Cuts the selection to the clipboard, the part beyond the window included.
    void cut();
    // Undo and redo over the whole text: the text control's own steps within the
    // window, then the box's for what the control cannot take back.
    void undo();
    void redo();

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
    // The text control's members that act on the window alone.
    using QPlainTextEdit::appendHtml;
    using QPlainTextEdit::appendPlainText;
    using QPlainTextEdit::blockCount;
    using QPlainTextEdit::clear;
    using QPlainTextEdit::cursorForPosition;
    using QPlainTextEdit::document;
    using QPlainTextEdit::find;
    using QPlainTextEdit::insertPlainText;
    using QPlainTextEdit::moveCursor;
    using QPlainTextEdit::setDocument;
    using QPlainTextEdit::setMaximumBlockCount;
    using QPlainTextEdit::setPlainText;
    using QPlainTextEdit::setTextCursor;
    using QPlainTextEdit::setUndoRedoEnabled;
    using QPlainTextEdit::textCursor;
    using QPlainTextEdit::toPlainText;

    // The whole text learns what the text control did since it last looked: the
    // selection (cheap), and the window's text (a copy of the window) if it changed.
    void catchUpSelection() const;
    void catchUp() const;
    // Whether the selection reaches beyond the window.
    bool hasOuterSelection() const;
    // Whether the control has steps of its own to undo in its window.
    bool windowEdited() const;
    // Hands the text control the window of the whole text, with its selection.
    void showWindow();
    // Lays out a new window when the caret has come near an edge of this one.
    void followCaret();
    // Replaces a span of the whole text, as one step to undo.
    void replaceSpan(TextSpan span, const QString& documentText);
    // Removes a selection that reaches beyond the window; true if there was one.
    bool removeOuterSelection();
    void deleteSelection();
    bool canUndo() const;
    bool canRedo() const;
    bool handleWholeTextKey(QKeyEvent& event);
    void rewriteOnLeaving();
    // The position in the whole text nearest to a point of the viewport.
    qsizetype positionAt(const QPoint& point) const;

    InputMode m_mode;
    // Caught up with the text control whenever the whole text is needed.
    mutable WindowedText m_text;
    mutable bool m_windowChanged = false;  // the control's window text changed since
    bool m_settingWindow = false;
    bool m_followQueued = false;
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
