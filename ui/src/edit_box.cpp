#include "edit_box.h"

#include "text_window.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace corvane {

namespace {

// Black text on white, in every colour group, so a read-only box is not greyed out. A
// selection is painted with the inactive group's highlight while the box lacks the
// focus; making that highlight the background shows a selection only in the focused box.
QPalette blackOnWhite(QPalette palette)
{
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    return palette;
}

// What the box keeps of earlier states of a long text for undo: at most this many steps,
// and this many UTF-16 units in all (the newest step is always kept).
constexpr std::size_t kHistorySteps = 32;
constexpr qsizetype kHistoryUnits = 32 * 1024 * 1024;

bool isLineBreakKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Keys that edit the text by themselves; X11 gives Delete the text "\x7f", which is not
// a typed character.
bool isEditingKey(int key) { return key == Qt::Key_Delete || key == Qt::Key_Backspace; }

// Keys held with Ctrl alone, or Ctrl and Shift, are commands (select all, copy, paste,
// undo ...): the text control never inserts their text. Ctrl+Alt is AltGr on Windows and
// types characters on many keyboard layouts, so its text is typed text like any other.
bool isCommandKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    return modifiers == Qt::ControlModifier ||
           modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

// Keys that delete: with a selection, they delete the selection and nothing else.
bool isDeletingKey(const QKeyEvent& key)
{
    return isEditingKey(key.key()) || key.matches(QKeySequence::DeleteStartOfWord) ||
           key.matches(QKeySequence::DeleteEndOfWord) ||
           key.matches(QKeySequence::DeleteEndOfLine) ||
           key.matches(QKeySequence::DeleteCompleteLine);
}

// A selection as the text control puts it on the clipboard: line breaks as "\n",
// no-break spaces as spaces.
QString asCopied(QString text)
{
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

// What a paste or a drop can put into a box: text, and nothing else.
bool holdsText(const QMimeData* source) { return source && source->hasText(); }

// The plain-text layout, but each paragraph keeps its shaped glyphs and character
// attributes until its text changes. Without that, every paint, every caret step and
// every cursor-position check of a paragraph reshapes it from its first character:
// with a pasted paragraph of a million characters, a single key cost over a second.
// A paragraph is laid out only once it is needed (shown, or the caret works in it), and
// always through blockBoundingRect first; only that paragraph's layout is touched.
class KeptShapingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (block.isValid())
            keepShaping(block);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

private:
    static void keepShaping(const QTextBlock& block)
    {
        QTextLayout* layout = block.layout();
        if (!layout->cacheEnabled())
            layout->setCacheEnabled(true);
    }
};

}  // namespace

EditBox::EditBox(InputMode mode, QWidget* parent) : QPlainTextEdit(parent), m_mode(mode)
{
    auto* text = new QTextDocument(this);
    // The box's font, which it has from the window: the document only hears of the
    // font when it changes later.
    text->setDefaultFont(font());
    text->setDocumentLayout(new KeptShapingLayout(text));
    setDocument(text);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Wrapped at the right edge, at whichever character no longer fits: a number such as
    // "1.23457e+006" has no white space to break at, and the line-breaking rules' breaks
    // after "." or before "+" would leave only "1." in view.
    setWordWrapMode(QTextOption::WrapAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setTabChangesFocus(true);
    // The box is 24 pixels high: a small margin keeps one line of text in view.
    document()->setDocumentMargin(1);
    setPalette(blackOnWhite(palette()));
    if (m_mode == InputMode::readOnly) {
        setReadOnly(true);
        // setReadOnly leaves mouse selection only: add the keyboard, which also gives
        // the caret.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    setFocusPolicy(Qt::StrongFocus);
    m_windowBase = snapshot();
    // Whatever moved the caret (a key, the mouse, a menu), the window follows it once the
    // event is over.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_settingWindow || m_checkQueued)
            return;
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, [this] { keepCaretInWindow(); }, Qt::QueuedConnection);
    });
    // An edit of the text ends what there was to redo, and a drag by runs: its run's
    // positions no longer hold.
    connect(text, &QTextDocument::contentsChanged, this, [this] {
        if (m_settingWindow)
            return;
        m_redo.clear();
        m_clickedRun.reset();
    });
}

qsizetype EditBox::textLength() const
{
    return m_before.size() + document()->characterCount() - 1 + m_after.size();
}

qsizetype EditBox::caretPosition() const { return m_before.size() + textCursor().position(); }

bool EditBox::hasOuterSelection() const
{
    if (m_outerAnchor < 0)
        return false;
    const QTextCursor caret = textCursor();
    return caret.hasSelection() && caret.anchor() == m_anchorInWindow;
}

qsizetype EditBox::anchorPosition() const
{
    return hasOuterSelection() ? m_outerAnchor : m_before.size() + textCursor().anchor();
}

QString EditBox::wholeText() const
{
    if (!isWindowed())
        return document()->toRawText();
    return m_before + document()->toRawText() + m_after;
}

EditBox::Snapshot EditBox::snapshot() const
{
    return {wholeText(), caretPosition(), anchorPosition()};
}

void EditBox::showWindow(const Snapshot& state)
{
    const TextWindow window = windowAround(state.text, state.caret, kBoxWindow);
    const TextSpan span = window.span;
    m_startAtBreaks = window.startAtLineBreaks;
    m_endAtBreaks = window.endAtLineBreaks;
    m_settingWindow = true;
    m_before = state.text.first(span.start);
    m_after = state.text.sliced(span.end);
    setPlainText(state.text.sliced(span.start, span.end - span.start));
    const qsizetype length = document()->characterCount() - 1;
    const auto inWindow = [&](qsizetype position) {
        return static_cast<int>(std::clamp<qsizetype>(position - span.start, 0, length));
    };
    QTextCursor caret(document());
    m_anchorInWindow = inWindow(state.anchor);
    caret.setPosition(m_anchorInWindow);
    caret.setPosition(inWindow(state.caret), QTextCursor::KeepAnchor);
    m_outerAnchor = state.anchor < span.start || state.anchor > span.end ? state.anchor : -1;
    setTextCursor(caret);
    m_windowBase = state;
    m_settingWindow = false;
    ensureCursorVisible();
}

void EditBox::keepCaretInWindow()
{
    m_checkQueued = false;
    if (m_settingWindow)
        return;
    if (m_outerAnchor >= 0 && !hasOuterSelection())
        m_outerAnchor = -1;
    // A selection being made with the mouse keeps its window until the button is let go.
    if (m_mouseHeld)
        return;
    const QTextCursor caret = textCursor();
    const qsizetype position = caret.position();
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype line = caret.blockNumber();
    const qsizetype lines = document()->blockCount();
    const qsizetype margin = kBoxWindow.characters / 8;
    const qsizetype lineMargin = kBoxWindow.lineBreaks / 8;
    // Near an edge in line breaks where the line breaks set that edge, in characters
    // elsewhere.
    const bool nearStart = !m_before.isEmpty() &&
                           (m_startAtBreaks ? line < lineMargin : position < margin);
    const bool nearEnd = !m_after.isEmpty() && (m_endAtBreaks ? lines - 1 - line < lineMargin
                                                              : length - position < margin);
    // Typing alone can make a window too long.
    const bool overgrown = length > 2 * kBoxWindow.characters ||
                           lines - 1 > 2 * kBoxWindow.lineBreaks;
    if (!nearStart && !nearEnd && !overgrown)
        return;
    keepWindowEdits();
    showWindow(snapshot());
}

void EditBox::keep(std::vector<Snapshot>& history, Snapshot state)
{
    history.push_back(std::move(state));
    qsizetype held = 0;
    for (const Snapshot& each : history)
        held += each.text.size();
    while (history.size() > 1 && (history.size() > kHistorySteps || held > kHistoryUnits)) {
        held -= history.front().text.size();
        history.erase(history.begin());
    }
}

void EditBox::keepWindowEdits()
{
    // The text control forgets its steps when its text is replaced: what they changed
    // is taken back as one step, to the text the window was last set to.
    if (document()->isUndoAvailable())
        keep(m_undo, m_windowBase);
}

void EditBox::replaceRange(qsizetype from, qsizetype to, const QString& documentText)
{
    Snapshot before = snapshot();
    keepWindowEdits();
    QString text = before.text;
    keep(m_undo, std::move(before));
    m_redo.clear();
    text.replace(from, to - from, documentText);
    const qsizetype caret = from + documentText.size();
    showWindow({std::move(text), caret, caret});
}

TextSpan EditBox::selectionSpan() const
{
    const qsizetype anchor = anchorPosition();
    const qsizetype caret = caretPosition();
    return {std::min(anchor, caret), std::max(anchor, caret)};
}

bool EditBox::removeOuterSelection()
{
    if (!hasOuterSelection())
        return false;
    const TextSpan selection = selectionSpan();
    replaceRange(selection.start, selection.end, QString());
    return true;
}

void EditBox::select(qsizetype anchor, qsizetype caret)
{
    const qsizetype start = m_before.size();
    const qsizetype end = start + document()->characterCount() - 1;
    const auto inWindow = [&](qsizetype position) { return position >= start && position <= end; };
    if (!inWindow(anchor) || !inWindow(caret)) {
        keepWindowEdits();
        showWindow({wholeText(), caret, anchor});
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(anchor - start));
    cursor.setPosition(static_cast<int>(caret - start), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_outerAnchor = -1;
    ensureCursorVisible();
    keepCaretInWindow();
}

void EditBox::placeCaret(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, textLength());
    select(position, position);
}

void EditBox::selectWholeText() { select(0, textLength()); }

void EditBox::resetText(const QString& text)
{
    m_undo.clear();
    m_redo.clear();
    showWindow({text, 0, 0});
}

bool EditBox::canUndo() const { return document()->isUndoAvailable() || !m_undo.empty(); }

bool EditBox::canRedo() const { return document()->isRedoAvailable() || !m_redo.empty(); }

void EditBox::undoStep()
{
    if (document()->isUndoAvailable())
        undo();
    else
        stepThroughHistory(m_undo, m_redo);
}

void EditBox::redoStep()
{
    if (document()->isRedoAvailable())
        redo();
    else
        stepThroughHistory(m_redo, m_undo);
}

void EditBox::stepThroughHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    if (from.empty())
        return;
    Snapshot next = std::move(from.back());
    from.pop_back();
    keep(to, snapshot());
    showWindow(next);
}

void EditBox::cutSelection()
{
    if (!hasOuterSelection()) {
        cut();
        return;
    }
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
    removeOuterSelection();
}

void EditBox::deleteSelection()
{
    if (!removeOuterSelection())
        textCursor().removeSelectedText();
}

bool EditBox::handleWholeTextKey(QKeyEvent& event)
{
    if (isInputBox() && event.matches(QKeySequence::Undo)) {
        undoStep();
        return true;
    }
    if (isInputBox() && event.matches(QKeySequence::Redo)) {
        redoStep();
        return true;
    }
    if (!isWindowed())
        return false;
    if (event.matches(QKeySequence::SelectAll))
        selectWholeText();
    else if (event.matches(QKeySequence::MoveToStartOfDocument))
        placeCaret(0);
    else if (event.matches(QKeySequence::MoveToEndOfDocument))
        placeCaret(textLength());
    else if (event.matches(QKeySequence::SelectStartOfDocument))
        select(anchorPosition(), 0);
    else if (event.matches(QKeySequence::SelectEndOfDocument))
        select(anchorPosition(), textLength());
    else if (isInputBox() && hasOuterSelection() && event.matches(QKeySequence::Cut))
        cutSelection();
    else
        return false;
    return true;
}

void EditBox::keyPressEvent(QKeyEvent* event)
{
    if (handleWholeTextKey(*event)) {
        event->accept();
        return;
    }
    if (!isInputBox()) {
        QPlainTextEdit::keyPressEvent(event);
        keepCaretInWindow();
        return;
    }
    if (isLineBreakKey(event->key())) {
        // Enter, with any modifier, inserts one line break and brings the new line into
        // view; the rewrite on leaving drops it again.
        removeOuterSelection();
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
        keepCaretInWindow();
        return;
    }
    // A selection reaching beyond the window is deleted here; the text control could
    // only delete the part it holds.
    if (isDeletingKey(*event) && removeOuterSelection()) {
        event->accept();
        return;
    }
    // Whatever modifiers are held, the text a key types is judged; only commands pass.
    const QString typed = event->text();
    if (typed.isEmpty() || isEditingKey(event->key()) || isCommandKey(*event)) {
        QPlainTextEdit::keyPressEvent(event);
        keepCaretInWindow();
        return;
    }
    const QString kept = filterTypedText(m_mode, typed);
    if (!kept.isEmpty())
        removeOuterSelection();
    if (kept == typed) {
        QPlainTextEdit::keyPressEvent(event);
    } else if (!kept.isEmpty()) {
        // A key that produced several characters, some of them dropped.
        QKeyEvent filtered(event->type(), event->key(), event->modifiers(), kept,
                           event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&filtered);
    }
    event->accept();
    keepCaretInWindow();
}

void EditBox::inputMethodEvent(QInputMethodEvent* event)
{
    // An input method commits whole strings (a Chinese one can commit full-width digits);
    // they pass the same filter as typed characters. The pre-edit text is left alone.
    if (!isInputBox() || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString kept = filterTypedText(m_mode, event->commitString());
    if (!kept.isEmpty())
        removeOuterSelection();
    if (kept == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
    } else {
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&filtered);
        event->accept();
    }
    keepCaretInWindow();
}

void EditBox::mousePressEvent(QMouseEvent* event)
{
    // A click starts afresh from where it lands: a selection reaching beyond the window
    // is dropped first, so that no drag can take only the part of it in the window.
    if (hasOuterSelection()) {
        QTextCursor caret = textCursor();
        caret.clearSelection();
        setTextCursor(caret);
        m_outerAnchor = -1;
    }
    m_mouseHeld = true;
    m_clickedRun.reset();
    QPlainTextEdit::mousePressEvent(event);
}

void EditBox::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_clickedRun) {
        // The text control gave the X11 selection (what a middle click pastes) its own
        // word at the double-click, and does not give it the selection at this release:
        // the runs go there now.
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (textCursor().hasSelection() && clipboard->supportsSelection())
            clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
        m_clickedRun.reset();
    }
    m_mouseHeld = false;
    keepCaretInWindow();
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click comes as this event alone (Qt keeps the press
    // itself from widgets). The text control selects a word by its own rules and starts
    // waiting for a third click, which selects the line; the word is then widened, or
    // narrowed, to the run.
    m_mouseHeld = true;
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton ||
        !(textInteractionFlags() & Qt::TextSelectableByMouse))
        return;
    const TextSpan run = runAt(positionAt(event->position().toPoint()));
    select(run.start, run.end);
    m_clickedRun = run;
}

void EditBox::mouseMoveEvent(QMouseEvent* event)
{
    // The text control goes on by its words (and scrolls while the mouse is outside the
    // box, calling this again); the selection is then set by runs.
    QPlainTextEdit::mouseMoveEvent(event);
    if (!m_clickedRun || !(event->buttons() & Qt::LeftButton))
        return;
    const RunSelection selection =
        extendByRuns(*m_clickedRun, runAt(positionAt(event->position().toPoint())));
    if (selection.anchor == anchorPosition() && selection.caret == caretPosition())
        return;  // the same runs: a selection beyond the window is not set up again
    select(selection.anchor, selection.caret);
}

qsizetype EditBox::positionAt(const QPoint& point) const
{
    return m_before.size() + cursorForPosition(point).position();
}

TextSpan EditBox::runAt(qsizetype position) const
{
    const QString shown = document()->toRawText();
    const qsizetype offset = m_before.size();
    const qsizetype inWindow = std::clamp<qsizetype>(position - offset, 0, shown.size());
    // A run that reaches an edge of the window goes on beyond it.
    const qsizetype start = startOfRun(shown, inWindow);
    const qsizetype end = endOfRun(shown, inWindow);
    return {start > 0 ? offset + start : startOfRun(m_before, offset),
            end < shown.size() ? offset + end
                               : offset + shown.size() + endOfRun(m_after, 0)};
}

void EditBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isWindowed() && m_undo.empty() && m_redo.empty()) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    // The menu's undo, redo, select all, cut and delete work on the whole text.
    QMenu* menu = createStandardContextMenu(event->pos());
    const auto reroute = [this, menu](QLatin1String name, bool enabled, auto step) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() != name)
                continue;
            auto* ours = new QAction(action->icon(), action->text(), menu);
            ours->setObjectName(action->objectName());
            ours->setEnabled(enabled);
            connect(ours, &QAction::triggered, this, step);
            menu->insertAction(action, ours);
            menu->removeAction(action);
            return;
        }
    };
    reroute(QLatin1String("edit-undo"), canUndo(), &EditBox::undoStep);
    reroute(QLatin1String("edit-redo"), canRedo(), &EditBox::redoStep);
    reroute(QLatin1String("select-all"), textLength() > 0, &EditBox::selectWholeText);
    if (hasOuterSelection()) {
        reroute(QLatin1String("edit-cut"), true, &EditBox::cutSelection);
        reroute(QLatin1String("edit-delete"), true, &EditBox::deleteSelection);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool EditBox::canInsertFromMimeData(const QMimeData* source) const
{
    return holdsText(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void EditBox::insertFromMimeData(const QMimeData* source)
{
    // With nothing on the clipboard (no program owns it, or the one that copied has
    // exited) Qt 6.4 hands over mime data without a single format, and its own
    // insertFromMimeData reads the first of them without looking: a crash. Text is
    // inserted here instead, unfiltered and as it stands (Qt would render a clipboard
    // that offers Markdown first); anything else is ignored.
    if (!holdsText(source) || !(textInteractionFlags() & Qt::TextEditable))
        return;
    const QString pasted = source->text();
    const QString inserted = toDocumentText(pasted);
    const bool fitsWindow =
        !isWindowed() && !hasOuterSelection() &&
        document()->characterCount() - 1 + inserted.size() <= kBoxWindow.characters &&
        document()->blockCount() - 1 + inserted.count(QChar::ParagraphSeparator) <=
            kBoxWindow.lineBreaks;
    if (fitsWindow) {
        textCursor().insertText(pasted);
        ensureCursorVisible();
        return;
    }
    const TextSpan selection = selectionSpan();
    replaceRange(selection.start, selection.end, inserted);
}

QMimeData* EditBox::createMimeDataFromSelection() const
{
    if (!hasOuterSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    const TextSpan selection = selectionSpan();
    auto* data = new QMimeData;
    data->setText(
        asCopied(wholeText().sliced(selection.start, selection.end - selection.start)));
    return data;
}

void EditBox::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Opening the box's context menu keeps the box in use: it is not left.
    if (isInputBox() && event->reason() != Qt::PopupFocusReason)
        rewriteOnLeaving();
}

void EditBox::rewriteOnLeaving()
{
    const std::string current = getBoxText(*this);
    const std::string rewritten = normalizeInput(m_mode, current);
    if (rewritten == current)
        return;  // 5. The box is left alone, selection and all.
    const qsizetype selectionStart = selectionSpan().start;
    setBoxText(*this, rewritten);
    placeCaret(selectionStart);
    // Setting the caret scrolls it into view; the rewritten text shows from its first
    // line all the same, as setBoxText left it.
    verticalScrollBar()->setValue(0);
}

std::string getBoxText(const EditBox& box)
{
    // Line breaks are U+2029 in the whole text (toPlainText would also turn no-break
    // spaces into spaces); each reads as CR LF. One pass: QString::replace moves the rest
    // of the text for every batch of line breaks, slow with millions of them.
    const QByteArray utf8 = box.wholeText().toUtf8();
    constexpr std::string_view kSeparator = "\xE2\x80\xA9";  // U+2029 in UTF-8
    std::string text;
    text.reserve(static_cast<std::size_t>(utf8.size()));
    std::string_view rest(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    for (;;) {
        const std::size_t at = rest.find(kSeparator);
        text.append(rest.substr(0, at));
        if (at == std::string_view::npos)
            return text;
        text.append("\r\n");
        rest.remove_prefix(at + kSeparator.size());
    }
}

void setBoxText(EditBox& box, std::string_view text)
{
    box.resetText(toDocumentText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    box.verticalScrollBar()->setValue(0);
}

}  // namespace corvane
