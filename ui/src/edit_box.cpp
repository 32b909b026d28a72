#include "edit_box.h"

#include "cached_shaping_layout.h"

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
#include <QTextDocument>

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

}  // namespace

EditBox::EditBox(InputMode mode, QWidget* parent) : QPlainTextEdit(parent), m_mode(mode)
{
    auto* text = new QTextDocument(this);
    // The box's font, which it has from the window: the document only hears of the
    // font when it changes later.
    text->setDefaultFont(font());
    text->setDocumentLayout(new CachedShapingLayout(text));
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
    m_text.reset(QString());
    // Whatever moved the caret (a key, the mouse, a menu), the window follows it once the
    // event is over.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_settingWindow || m_followQueued)
            return;
        m_followQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { followCaret(); }, Qt::QueuedConnection);
    });
    // An edit of the text ends what there was to redo, and a drag by runs: its run's
    // positions no longer hold.
    connect(text, &QTextDocument::contentsChanged, this, [this] {
        if (m_settingWindow)
            return;
        m_windowChanged = true;
        m_text.clearRedo();
        m_clickedRun.reset();
    });
}

void EditBox::catchUpSelection() const
{
    const QTextCursor cursor = textCursor();
    m_text.takeWindowSelection(cursor.anchor(), cursor.position());
}

void EditBox::catchUp() const
{
    if (m_windowChanged) {
        m_text.takeWindowText(document()->toRawText());
        m_windowChanged = false;
    }
    catchUpSelection();
}

bool EditBox::hasOuterSelection() const
{
    catchUpSelection();
    return m_text.hasOuterSelection();
}

bool EditBox::windowEdited() const { return document()->isUndoAvailable(); }

QString EditBox::wholeText() const
{
    catchUp();
    return m_text.text();
}

qsizetype EditBox::textLength() const
{
    catchUp();
    return m_text.length();
}

qsizetype EditBox::caretPosition() const
{
    return m_text.window().span.start + textCursor().position();
}

qsizetype EditBox::anchorPosition() const
{
    const QTextCursor cursor = textCursor();
    return m_text.anchorFor(cursor.anchor(), cursor.position());
}

QString EditBox::selectedText() const
{
    catchUp();
    return m_text.selectedText();
}

QRect EditBox::cursorRectAt(qsizetype position) const
{
    const qsizetype inWindow = position - m_text.window().span.start;
    if (inWindow < 0 || inWindow > document()->characterCount() - 1)
        return {};
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(inWindow));
    return cursorRect(cursor);
}

void EditBox::showWindow()
{
    m_settingWindow = true;
    setPlainText(m_text.windowText().toString());
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(m_text.toWindow(m_text.anchor())));
    cursor.setPosition(static_cast<int>(m_text.toWindow(m_text.caret())), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_windowChanged = false;
    m_settingWindow = false;
    ensureCursorVisible();
}

void EditBox::followCaret()
{
    m_followQueued = false;
    if (m_settingWindow)
        return;
    catchUpSelection();
    // A selection being made with the mouse keeps its window until the button is let go.
    if (m_mouseHeld)
        return;
    const QTextCursor cursor = textCursor();
    const WindowCaret caret{cursor.position(), document()->characterCount() - 1,
                            cursor.blockNumber(), document()->blockCount()};
    if (!m_text.windowShouldMove(caret))
        return;
    catchUp();
    m_text.moveWindow(windowEdited());
    showWindow();
}

void EditBox::replaceSpan(TextSpan span, const QString& documentText)
{
    catchUp();
    m_text.replace(span, documentText, windowEdited());
    showWindow();
}

bool EditBox::removeOuterSelection()
{
    catchUpSelection();
    if (!m_text.hasOuterSelection())
        return false;
    catchUp();
    replaceSpan(m_text.selection(), QString());
    return true;
}

void EditBox::select(qsizetype anchor, qsizetype caret)
{
    catchUp();
    if (!m_text.select(anchor, caret, windowEdited())) {
        showWindow();
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(m_text.toWindow(m_text.anchor())));
    cursor.setPosition(static_cast<int>(m_text.toWindow(m_text.caret())), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    followCaret();
}

void EditBox::placeCaret(qsizetype position) { select(position, position); }

void EditBox::selectAll() { select(0, textLength()); }

void EditBox::resetText(const QString& text)
{
    m_text.reset(text);
    showWindow();
}

bool EditBox::canUndo() const { return document()->isUndoAvailable() || m_text.canUndo(); }

bool EditBox::canRedo() const { return document()->isRedoAvailable() || m_text.canRedo(); }

void EditBox::undo()
{
    if (document()->isUndoAvailable()) {
        QPlainTextEdit::undo();
        return;
    }
    catchUp();
    if (m_text.undo())
        showWindow();
}

void EditBox::redo()
{
    if (document()->isRedoAvailable()) {
        QPlainTextEdit::redo();
        return;
    }
    catchUp();
    if (m_text.redo())
        showWindow();
}

void EditBox::cut()
{
    if (!(textInteractionFlags() & Qt::TextEditable))
        return;
    if (!hasOuterSelection()) {
        QPlainTextEdit::cut();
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
        undo();
        return true;
    }
    if (isInputBox() && event.matches(QKeySequence::Redo)) {
        redo();
        return true;
    }
    if (!m_text.isWindowed())
        return false;
    if (event.matches(QKeySequence::SelectAll))
        selectAll();
    else if (event.matches(QKeySequence::MoveToStartOfDocument))
        placeCaret(0);
    else if (event.matches(QKeySequence::MoveToEndOfDocument))
        placeCaret(textLength());
    else if (event.matches(QKeySequence::SelectStartOfDocument))
        select(anchorPosition(), 0);
    else if (event.matches(QKeySequence::SelectEndOfDocument))
        select(anchorPosition(), textLength());
    else if (isInputBox() && hasOuterSelection() && event.matches(QKeySequence::Cut))
        cut();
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
        followCaret();
        return;
    }
    if (isLineBreakKey(event->key())) {
        // Enter, with any modifier, inserts one line break and brings the new line into
        // view; the rewrite on leaving drops it again.
        removeOuterSelection();
        textCursor().insertBlock();
        ensureCursorVisible();
        event->accept();
        followCaret();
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
        followCaret();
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
    followCaret();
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
    followCaret();
}

void EditBox::mousePressEvent(QMouseEvent* event)
{
    // A click starts afresh from where it lands: a selection reaching beyond the window
    // is dropped first, so that no drag can take only the part of it in the window.
    if (hasOuterSelection()) {
        QTextCursor caret = textCursor();
        caret.clearSelection();
        setTextCursor(caret);
        catchUpSelection();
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
    followCaret();
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click comes as this event alone (Qt keeps the press
    // itself from widgets). The text control selects a word by its own rules and starts
    // waiting for a third click, which selects the line; the word is then widened, or
    // narrowed, to the run.
    m_mouseHeld = true;
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !(textInteractionFlags() & Qt::TextSelectableByMouse))
        return;
    catchUp();
    const TextSpan run = m_text.runAt(positionAt(event->position().toPoint()));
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
    catchUp();
    const RunSelection selection =
        extendByRuns(*m_clickedRun, m_text.runAt(positionAt(event->position().toPoint())));
    if (selection.anchor == anchorPosition() && selection.caret == caretPosition())
        return;  // the same runs: a selection beyond the window is not set up again
    select(selection.anchor, selection.caret);
}

qsizetype EditBox::positionAt(const QPoint& point) const
{
    return m_text.window().span.start + cursorForPosition(point).position();
}

void EditBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_text.isWindowed() && !m_text.canUndo() && !m_text.canRedo()) {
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
    reroute(QLatin1String("edit-undo"), canUndo(), &EditBox::undo);
    reroute(QLatin1String("edit-redo"), canRedo(), &EditBox::redo);
    reroute(QLatin1String("select-all"), textLength() > 0, &EditBox::selectAll);
    if (hasOuterSelection()) {
        reroute(QLatin1String("edit-cut"), true, &EditBox::cut);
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
        !m_text.isWindowed() && !hasOuterSelection() &&
        document()->characterCount() - 1 + inserted.size() <= kBoxWindow.characters &&
        document()->blockCount() - 1 + inserted.count(QChar::ParagraphSeparator) <=
            kBoxWindow.lineBreaks;
    if (fitsWindow) {
        textCursor().insertText(pasted);
        ensureCursorVisible();
        return;
    }
    catchUp();
    replaceSpan(m_text.selection(), inserted);
}

QMimeData* EditBox::createMimeDataFromSelection() const
{
    if (!hasOuterSelection())
        return QPlainTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(asCopied(selectedText()));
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
    catchUpSelection();
    const qsizetype selectionStart = m_text.selection().start;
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
    box.resetText(
        toDocumentText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    box.verticalScrollBar()->setValue(0);
}

}  // namespace corvane
