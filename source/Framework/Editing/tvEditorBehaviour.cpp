#include "Editing/tvEditorBehaviour.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

using Sci = QsciScintillaBase;

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_unknown || key == 0;
}

// The key as the control's command set names it: key code | modifiers, the keypad's Enter as Return.
int combinedKey(const QKeyEvent *event)
{
    const int key = event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
    return key | int(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool blankAt(QsciScintilla *editor, long position)
{
    return isBlank(char(editor->SendScintilla(Sci::SCI_GETCHARAT, position)));
}

QString lineWithoutBreak(QsciScintilla *editor, int line)
{
    QString text = editor->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QString expandTabs(const QString &text, int tabWidth)
{
    QString result;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            result += QString(tabWidth - int(result.size()) % tabWidth, QLatin1Char(' '));
        else
            result += c;
    }
    return result;
}

bool singleStreamSelection(QsciScintilla *editor)
{
    return editor->SendScintilla(Sci::SCI_GETSELECTIONS) == 1 && !editor->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE);
}

// One undo step for the changes made while it lives.
class TUndoGroup
{
public:
    explicit TUndoGroup(QsciScintilla *editor) : m_editor(editor) { m_editor->SendScintilla(Sci::SCI_BEGINUNDOACTION); }
    ~TUndoGroup() { m_editor->SendScintilla(Sci::SCI_ENDUNDOACTION); }

private:
    QsciScintilla *m_editor;
};

} // namespace

TEditorBehaviour::TEditorBehaviour(QsciScintilla *editor) : QObject(editor), m_editor(editor)
{
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int, int linesAdded, int, int, int, int, int) {
                OnModified(position, type, linesAdded);
            });
    connect(editor, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) { TrimLineLeft(line); });
    QScrollBar *bar = editor->verticalScrollBar();
    connect(bar, &QScrollBar::sliderMoved, this, &TEditorBehaviour::ShowScrollHint);
    connect(bar, &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
}

TEditorBehaviour &TEditorBehaviour::Of(QsciScintilla *editor)
{
    if (TEditorBehaviour *found = Find(editor))
        return *found;
    return *new TEditorBehaviour(editor);
}

TEditorBehaviour *TEditorBehaviour::Find(const QsciScintilla *editor)
{
    return editor ? editor->findChild<TEditorBehaviour *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TEditorBehaviour::SetSwitches(const TSwitches &switches)
{
    m_switches = switches;
    if (!m_switches.TrimTrailingSpaces)
        m_editedLine = -1;
    SetUndoable(m_undoable); // a lower maximum takes effect at once
}

void TEditorBehaviour::SetChords(const QVector<TChord> &chords)
{
    m_chords = chords;
    m_pendingChord = 0;
}

QString TEditorBehaviour::ScrollHintText(int topLine) { return QStringLiteral("Top Line: %1").arg(topLine); }

// ---- undo ------------------------------------------------------------------------------------

bool TEditorBehaviour::CanUndo() const
{
    if (!m_editor->SendScintilla(Sci::SCI_CANUNDO))
        return false;
    return m_switches.MaximumUndo <= 0 || m_undoable > 0;
}

bool TEditorBehaviour::CanUndo(const QsciScintilla *editor)
{
    const TEditorBehaviour *behaviour = Find(editor);
    return behaviour ? behaviour->CanUndo() : editor->isUndoAvailable();
}

void TEditorBehaviour::SetUndoable(int steps)
{
    const int maximum = m_switches.MaximumUndo > 0 ? m_switches.MaximumUndo : INT_MAX;
    m_undoable = qBound(0, steps, maximum);
    const bool can = CanUndo();
    if (can != m_couldUndo) {
        m_couldUndo = can;
        emit undoLimitChanged();
    }
}

// Counts the undo steps: each change the user starts is one (the control marks where a step
// begins), each step undone or redone moves one back or forth.
void TEditorBehaviour::OnModified(long position, int type, int linesAdded)
{
    if (!(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
        return;
    if (type & Sci::SC_PERFORMED_USER) {
        if ((type & Sci::SC_STARTACTION) && m_editor->SendScintilla(Sci::SCI_GETUNDOCOLLECTION))
            SetUndoable(m_undoable == INT_MAX ? m_undoable : m_undoable + 1);
        if (!m_trimming && m_switches.TrimTrailingSpaces)
            m_editedLine = linesAdded == 0 ? int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, position)) : -1;
        return;
    }
    if (type & Sci::SC_LASTSTEPINUNDOREDO) {
        if (type & Sci::SC_PERFORMED_UNDO)
            SetUndoable(m_undoable - 1);
        else if (type & Sci::SC_PERFORMED_REDO)
            SetUndoable(m_undoable + 1);
    }
}

// ---- trailing blanks -------------------------------------------------------------------------

void TEditorBehaviour::TrimLine(int line)
{
    const long start = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = m_editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    long last = end;
    while (last > start && blankAt(m_editor, last - 1))
        --last;
    if (last == end)
        return;
    m_trimming = true;
    m_editor->SendScintilla(Sci::SCI_DELETERANGE, last, end - last);
    m_trimming = false;
}

// The caret left a line it changed: that line loses its trailing blanks (lines only passed over
// keep theirs, so that looking through a file does not change it). Asked when the control reports
// the caret moved, and before each key or click, in case the report has not come yet.
void TEditorBehaviour::TrimLineLeft(int line)
{
    if (m_editedLine < 0 || m_editedLine == line || !m_switches.TrimTrailingSpaces)
        return;
    const int edited = std::exchange(m_editedLine, -1);
    if (edited >= m_editor->lines())
        return;
    TUndoGroup step(m_editor);
    TrimLine(edited);
}

// Enter with trailing blanks in front of the caret: the line break and the trimming of the line
// left behind are one undo step. The break comes first, so that the new line takes the indentation
// the blanks gave.
bool TEditorBehaviour::NewLineTrimmed()
{
    if (!singleStreamSelection(m_editor) || m_editor->hasSelectedText())
        return false;
    const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line = int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    if (caret == m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line) || !blankAt(m_editor, caret - 1))
        return false;
    TUndoGroup step(m_editor);
    m_editor->SendScintilla(Sci::SCI_NEWLINE);
    TrimLine(line);
    m_editedLine = -1;
    return true;
}

// ---- keys ------------------------------------------------------------------------------------

bool TEditorBehaviour::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress)
            return KeyPress(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::ShortcutOverride && !m_chords.isEmpty()) {
            // Keys of a chord belong to the editor, not to the window's shortcuts.
            auto *key = static_cast<QKeyEvent *>(event);
            if (isModifierKey(key->key()))
                return false;
            const int combined = combinedKey(key);
            for (const TChord &chord : std::as_const(m_chords)) {
                if ((m_pendingChord && chord.First == m_pendingChord && chord.Second == combined)
                    || (!m_pendingChord && chord.First == combined)) {
                    key->accept();
                    return true;
                }
            }
            m_pendingChord = 0; // a shortcut of the window takes the key
        }
        return false;
    }
    if (watched == m_editor->viewport())
        return ViewportEvent(event);
    return QObject::eventFilter(watched, event);
}

void TEditorBehaviour::RunCommand(int command)
{
    if (command == Sci::SCI_UNDO && !CanUndo())
        return;
    m_editor->SendScintilla(static_cast<unsigned int>(command));
}

int TEditorBehaviour::CaretLine() const
{
    return int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS)));
}

bool TEditorBehaviour::KeyPress(QKeyEvent *event)
{
    if (isModifierKey(event->key()))
        return false;
    TrimLineLeft(CaretLine());
    const int combined = combinedKey(event);
    if (m_pendingChord) {
        const int first = std::exchange(m_pendingChord, 0);
        for (const TChord &chord : std::as_const(m_chords)) {
            if (chord.First == first && chord.Second == combined) {
                RunCommand(chord.Command);
                return true;
            }
        }
        // Not a chord after all: the key does what it always does.
    } else {
        for (const TChord &chord : std::as_const(m_chords)) {
            if (chord.First == combined) {
                m_pendingChord = combined;
                return true;
            }
        }
    }

    if (!m_switches.GroupUndo) {
        // An empty step ends the one before it, so that this key's change is undone on its own.
        m_editor->SendScintilla(Sci::SCI_BEGINUNDOACTION);
        m_editor->SendScintilla(Sci::SCI_ENDUNDOACTION);
    }

    const QsciCommand *command = m_editor->standardCommands()->boundTo(combined);
    if (!command)
        return false;
    switch (command->command()) {
    case QsciCommand::Undo:
        return !CanUndo(); // the maximum is used up: the key does nothing
    case QsciCommand::Tab:
        return m_switches.SmartTabs && SmartTab();
    case QsciCommand::LineEnd:
        return m_switches.EnhanceEndKey && EnhancedEnd(false);
    case QsciCommand::LineEndExtend:
        return m_switches.EnhanceEndKey && EnhancedEnd(true);
    case QsciCommand::PageDown:
        PageMove(1, false);
        return true;
    case QsciCommand::PageDownExtend:
        PageMove(1, true);
        return true;
    case QsciCommand::PageUp:
        PageMove(-1, false);
        return true;
    case QsciCommand::PageUpExtend:
        PageMove(-1, true);
        return true;
    case QsciCommand::Newline:
        // Shift+Enter is the window's (a line-break tag first).
        return (combined & int(Qt::KeyboardModifierMask)) == 0 && m_switches.TrimTrailingSpaces && NewLineTrimmed();
    default:
        return false;
    }
}

// Tab goes to where the next word starts in the nearest line above that holds text (measured in
// columns, tabs expanded), filling with blanks, or with tabs and blanks where the editor indents
// with tabs. Without such a word further right it is a plain Tab.
bool TEditorBehaviour::SmartTab()
{
    if (!singleStreamSelection(m_editor) || m_editor->hasSelectedText())
        return false; // Tab indents the selected lines
    const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line = int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    const int column = int(m_editor->SendScintilla(Sci::SCI_GETCOLUMN, caret));
    const int tabWidth = qMax(1, m_editor->tabWidth());
    for (int above = line - 1; above >= 0; --above) {
        const QString text = expandTabs(lineWithoutBreak(m_editor, above), tabWidth);
        if (text.trimmed().isEmpty())
            continue;
        int target = column;
        while (target < text.size() && text.at(target) != QLatin1Char(' '))
            ++target;
        while (target < text.size() && text.at(target) == QLatin1Char(' '))
            ++target;
        if (target >= text.size())
            return false;
        QString fill;
        int at = column;
        if (m_editor->indentationsUseTabs()) {
            for (int stop = (at / tabWidth + 1) * tabWidth; stop <= target; stop += tabWidth) {
                fill += QLatin1Char('\t');
                at = stop;
            }
        }
        fill += QString(target - at, QLatin1Char(' '));
        m_editor->SendScintilla(Sci::SCI_REPLACESEL, fill.toUtf8().constData());
        return true;
    }
    return false;
}

// End goes first to the end of the line's text, then to the end of the line behind its blanks
// (and back). A line without trailing blanks has only one end: the plain End.
bool TEditorBehaviour::EnhancedEnd(bool extend)
{
    if (!singleStreamSelection(m_editor))
        return false;
    const long caret = m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int line = int(m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    const long start = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = m_editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    long last = end;
    while (last > start && blankAt(m_editor, last - 1))
        --last;
    if (last == end)
        return false;
    const long target = caret == last ? end : last;
    if (extend)
        m_editor->SendScintilla(Sci::SCI_SETCURRENTPOS, target);
    else
        m_editor->SendScintilla(Sci::SCI_SETEMPTYSELECTION, target);
    m_editor->SendScintilla(Sci::SCI_CHOOSECARETX);
    m_editor->SendScintilla(Sci::SCI_SCROLLCARET);
    return true;
}

// Page Up/Down move the caret and the view by a screen, half a screen with eoHalfPageScroll, one
// line less with eoScrollByOneLess (at least one line).
void TEditorBehaviour::PageMove(int direction, bool extend)
{
    const int onScreen = int(m_editor->SendScintilla(Sci::SCI_LINESONSCREEN));
    int lines = m_switches.HalfPageScroll ? onScreen / 2 : onScreen;
    if (m_switches.ScrollByOneLess)
        --lines;
    lines = qMax(1, lines);
    const long first = m_editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const unsigned int step = direction > 0 ? (extend ? Sci::SCI_LINEDOWNEXTEND : Sci::SCI_LINEDOWN)
                                            : (extend ? Sci::SCI_LINEUPEXTEND : Sci::SCI_LINEUP);
    for (int i = 0; i < lines; ++i)
        m_editor->SendScintilla(step);
    m_editor->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, qMax(0L, first + direction * lines));
}

// ---- mouse, drops and the scroll hint --------------------------------------------------------

bool TEditorBehaviour::ViewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)
            return false;
        TrimLineLeft(CaretLine());
        if ((mouse->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier
            && mouse->button() == Qt::LeftButton && AltPress(mouse))
            return true;
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const QPoint at = mouse->position().toPoint();
        const long start = m_editor->SendScintilla(Sci::SCI_GETSELECTIONSTART);
        const long end = m_editor->SendScintilla(Sci::SCI_GETSELECTIONEND);
        if (mouse->button() == Qt::RightButton && m_switches.RightMouseMovesCursor) {
            // The menu then works on what was clicked; a click into the selection keeps it.
            const long position = m_editor->SendScintilla(Sci::SCI_POSITIONFROMPOINT, at.x(), at.y());
            if (start == end || position < start || position > end) {
                m_editor->SendScintilla(Sci::SCI_SETEMPTYSELECTION, position);
                m_editor->SendScintilla(Sci::SCI_CHOOSECARETX);
            }
        } else if (mouse->button() == Qt::LeftButton && !m_switches.DragDropEditing && start != end
                   && !(mouse->modifiers() & Qt::ShiftModifier)) {
            // Without drag-and-drop editing a press into the selection is an ordinary click: the
            // control starts a drag only from a selection it sees under the mouse.
            const long position = m_editor->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, at.x(), at.y());
            if (position >= start && position < end)
                m_editor->SendScintilla(Sci::SCI_SETEMPTYSELECTION, position);
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return DropEvent(static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

// A press with Alt (without Ctrl): with eoAltSetsColumnMode it starts a column selection, without
// it an ordinary one. The control itself starts a column with the modifier it reads as its column
// key: Alt on Windows and macOS, Ctrl elsewhere (where window managers keep Alt+drag for
// themselves). The press reaches it with that modifier in place of Alt, or with none.
bool TEditorBehaviour::AltPress(QMouseEvent *event)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    constexpr Qt::KeyboardModifier controlColumnKey = Qt::AltModifier;
#else
    constexpr Qt::KeyboardModifier controlColumnKey = Qt::ControlModifier;
#endif
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::AltModifier;
    if (m_switches.AltSetsColumnMode)
        modifiers |= controlColumnKey;
    if (modifiers == event->modifiers())
        return false;
    QMouseEvent changed(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                        event->button(), event->buttons(), modifiers, event->pointingDevice());
    QCoreApplication::sendEvent(m_editor->viewport(), &changed);
    event->setAccepted(changed.isAccepted());
    return true;
}

// Files dragged onto the text: with eoDropFiles the editor leaves them to the window around it,
// which opens them; without, it refuses them. Text stays the control's.
bool TEditorBehaviour::DropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    bool files = false;
    if (data && data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        files = std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
    }
    if (!files)
        return false;
    if (!m_switches.DropFiles && event->type() == QEvent::DragEnter) {
        event->setDropAction(Qt::IgnoreAction);
        event->accept(); // the drag stays over the text, where it cannot be dropped
        return true;
    }
    event->ignore();
    return true;
}

void TEditorBehaviour::ShowScrollHint()
{
    if (!m_switches.ShowScrollHint)
        return;
    QScrollBar *bar = m_editor->verticalScrollBar();
    const long top = m_editor->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, long(bar->sliderPosition()));
    const QString text = ScrollHintText(int(top) + 1);
    int y = 0;
    if (m_switches.ScrollHintFollows) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_None;
        option.activeSubControls = QStyle::SC_None;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        y = thumb.center().y();
    }
    // Left of the bar, beside the thumb when the hint follows it, else at the bar's top. A tip
    // is placed a little below and right of the point it is given; the point makes up for that.
    const QFontMetrics metrics(QToolTip::font());
    const int width = metrics.horizontalAdvance(text) + 16;
    if (m_switches.ScrollHintFollows)
        y -= 16 + metrics.height() / 2;
    QToolTip::showText(bar->mapToGlobal(QPoint(-width, y)), text, bar);
}
