#pragma once

#include <QObject>
#include <QVector>

class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QsciScintilla;

// The editor switches that the control has no setting of its own for, acted out on one editor by
// key, mouse, drag and scroll-bar handlers: smart tabs, the enhanced End key, half-page and
// one-less page moves, trailing blanks trimmed, undo steps not grouped, the undo limit, a right
// click that moves the caret, Alt+drag selecting lines instead of a column, dragging the
// selection, files dropped on the text, and the scroll hint. It also runs the two-key chords of
// the key bindings, which the control cannot bind. One per editor, a child of it: ApplyToEditor
// makes it (a document window makes it first, so that it hears the undo limit).
//
// Keys are recognised by the command the control binds them to (a Tab key bound elsewhere is not
// a smart tab), so that the key bindings of "keystrokes.dat" keep their meaning.
class TEditorBehaviour : public QObject
{
    Q_OBJECT
public:
    struct TSwitches
    {
        bool SmartTabs = true;             // eoSmartTabs
        bool TrimTrailingSpaces = true;    // eoTrimTrailingSpaces
        bool EnhanceEndKey = true;         // eoEnhanceEndKey
        bool HalfPageScroll = true;        // eoHalfPageScroll
        bool ScrollByOneLess = true;       // eoScrollByOneLess
        bool GroupUndo = true;             // eoGroupUndo
        bool RightMouseMovesCursor = true; // eoRightMouseMovesCursor
        bool AltSetsColumnMode = true;     // eoAltSetsColumnMode
        bool DragDropEditing = true;       // eoDragDropEditing
        bool DropFiles = true;             // eoDropFiles
        bool ShowScrollHint = true;        // eoShowScrollHint
        bool ScrollHintFollows = true;     // eoScrollHintFollows
        int MaximumUndo = 1024;            // eoMaximumUndo; 0 = no limit
    };

    // A binding of two keys in a row (Qt key combinations) to a command of the control.
    struct TChord
    {
        int First = 0;
        int Second = 0;
        int Command = 0;
        bool operator==(const TChord &) const = default;
    };

    // The editor's behaviour, made on first use.
    static TEditorBehaviour &Of(QsciScintilla *editor);
    static TEditorBehaviour *Find(const QsciScintilla *editor);

    void SetSwitches(const TSwitches &switches);
    const TSwitches &Switches() const { return m_switches; }
    void SetChords(const QVector<TChord> &chords);
    const QVector<TChord> &Chords() const { return m_chords; }

    // Whether one more step may be undone: the control has one and the maximum number of steps
    // has not been undone yet. The control keeps its history; the steps beyond the maximum just
    // cannot be reached.
    bool CanUndo() const;
    // The same for any editor; an editor without behaviour has no limit.
    static bool CanUndo(const QsciScintilla *editor);

    // The text of the scroll hint for a top line (1-based).
    static QString ScrollHintText(int topLine);

signals:
    // CanUndo() may have changed without the text changing after it.
    void undoLimitChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TEditorBehaviour(QsciScintilla *editor);
    bool KeyPress(QKeyEvent *event);
    bool ViewportEvent(QEvent *event);
    bool AltPress(QMouseEvent *event);
    bool DropEvent(QDropEvent *event);
    void RunCommand(int command);
    bool SmartTab();
    bool EnhancedEnd(bool extend);
    void PageMove(int direction, bool extend);
    bool NewLineTrimmed();
    void TrimLine(int line);
    void OnModified(long position, int type, int linesAdded);
    void TrimLineLeft(int caretLine);
    int CaretLine() const;
    void ShowScrollHint();
    void SetUndoable(int steps);

    QsciScintilla *m_editor;
    TSwitches m_switches;
    QVector<TChord> m_chords;
    int m_pendingChord = 0;  // the first key of a chord, waiting for its second
    int m_undoable = 0;      // steps that may still be undone (counted up to the maximum)
    bool m_couldUndo = false;
    int m_editedLine = -1;   // the caret's line, changed since the caret came to it
    bool m_trimming = false;
};
