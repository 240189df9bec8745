#pragma once

#include "base/TResult.h"
#include "editor/tvKeystrokes.h"
#include "ini/TFontInfo.h"
#include "ini/TColor.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TIniFileEx;

// Switches of the document editors, stored as booleans in section "Editor" under their own names.
//
// What each switch means for the QScintilla control (applied by the window layer; the key, mouse
// and scroll-bar handlers are TEditorBehaviour's):
//   eoAltSetsColumnMode      Alt+drag selects a column (the press reaches the control with its own column
//                            key, Ctrl on X11); off: Alt+drag selects lines as a plain drag does
//   eoAutoIndent             setAutoIndent
//   eoAutoSizeMaxScrollWidth SCI_SETSCROLLWIDTHTRACKING (horizontal scroll range follows the longest line)
//   eoCloseBrace, eoCloseDoubleQuote, eoCloseParentheses, eoCloseSingleQuote, eoCloseSquareBracket
//                            no control option: the document window inserts the closing character
//   eoDragDropEditing        dragging a selection moves it (off: a press into the selection is an
//                            ordinary click, so no drag starts; QScintilla has no switch of its own)
//   eoDropFiles              files dropped on the text open as documents (the editor passes the drop to the
//                            main window); off: the text refuses them
//   eoEnhanceEndKey          End goes to the last non-blank character first (a key handler; no SCI_ command)
//   eoEnhanceHomeKey         Home bound to SCI_VCHOME (first non-blank character) instead of SCI_HOME
//   eoGroupUndo              consecutive typing undoes as one step (Scintilla's own coalescing; off: an empty
//                            SCI_BEGINUNDOACTION/SCI_ENDUNDOACTION before each key ends the step before it)
//   eoHalfPageScroll         Page Up/Down move caret and view by half a screen (key handler)
//   eoKeepCaretX             SCI_SETCARETSTICKY SC_CARETSTICKY_ON (caret keeps its x across short lines)
//   eoLineNumbers            line-number margin 0 (setMarginLineNumbers, width from the line count)
//   eoMatchBrackets          setBraceMatching(SloppyBraceMatch), matched-line colours on the braces
//   eoRightMouseMovesCursor  a right click moves the caret before the context menu opens (press handler)
//   eoScrollByOneLess        Page Up/Down move one line less (key handler; off: a whole screen or half)
//   eoScrollHintFollows      the scroll hint follows the scroll-bar thumb (tool tip position)
//   eoScrollPastEof          SCI_SETENDATLASTLINE false
//   eoScrollPastEol          SCI_SETVIRTUALSPACEOPTIONS SCVS_USERACCESSIBLE|SCVS_RECTANGULARSELECTION
//   eoShowScrollHint         a tool tip with the top line while the vertical thumb is dragged
//   eoShowSpecialChars       setWhitespaceVisibility(WsVisible) and setEolVisibility(true)
//   eoSmartTabDelete         setBackspaceUnindents
//   eoSmartTabs              Tab moves to the start of the next word of the line above (key handler;
//                            without such a word, a normal tab)
//   eoTabIndent              setTabIndents; Tab/Shift+Tab indent and unindent a selected block
//   eoTabsToSpaces           setIndentationsUseTabs(false)
//   eoTrimTrailingSpaces     blanks at the end of a line the user changed are removed when the caret leaves
//                            it (key handler; Enter and the trimming are one undo step)
//   eoUndoAfterSave          off: SCI_EMPTYUNDOBUFFER after saving
//   eoWordWrap               setWrapMode(WrapWord) / WrapNone
// Numbers: eoTabWidth setTabWidth; eoExtraLineSpacing SCI_SETEXTRAASCENT/SCI_SETEXTRADESCENT (split
// between them); eoMaximumUndo has no QScintilla limit: the key handler and the Undo command stop
// after that many steps (0: no limit); eoRightEdge setEdgeColumn with setEdgeMode(EdgeLine).
// Colours: ecSelectionBG/FG setSelectionBackgroundColor/setSelectionForegroundColor; ecBookmarkBG/FG a
// background marker (SC_MARK_BACKGROUND) on bookmarked lines; ecMatchedLineBG/FG the marker of the line
// jumped to and setMatchedBraceBackgroundColor/ForegroundColor; ecActiveLineBG setCaretLineVisible
// (clNone: off) and setCaretLineBackgroundColor.
enum TEditorState {
    eoAltSetsColumnMode, eoAutoIndent, eoAutoSizeMaxScrollWidth, eoCloseBrace, eoCloseDoubleQuote,
    eoCloseParentheses, eoCloseSingleQuote, eoCloseSquareBracket, eoDragDropEditing, eoDropFiles,
    eoEnhanceEndKey, eoEnhanceHomeKey, eoGroupUndo, eoHalfPageScroll, eoKeepCaretX, eoLineNumbers,
    eoMatchBrackets, eoRightMouseMovesCursor, eoScrollByOneLess, eoScrollHintFollows, eoScrollPastEof,
    eoScrollPastEol, eoShowScrollHint, eoShowSpecialChars, eoSmartTabDelete, eoSmartTabs, eoTabIndent,
    eoTabsToSpaces, eoTrimTrailingSpaces, eoUndoAfterSave, eoWordWrap,
};
inline constexpr int cEditorStateCount = eoWordWrap + 1;
inline constexpr uint32_t cDefaultEditorStates = 1065336827u; // bit n = default of switch n

enum TEditorOption { eoTabWidth, eoExtraLineSpacing, eoMaximumUndo, eoRightEdge };
inline constexpr int cEditorOptionCount = eoRightEdge + 1;

enum TEditorColor {
    ecSelectionBG, ecSelectionFG, ecBookmarkBG, ecBookmarkFG, ecMatchedLineBG, ecMatchedLineFG, ecActiveLineBG,
};
inline constexpr int cEditorColorCount = ecActiveLineBG + 1;

// The settings every document editor is built with: section "Editor" of "settings.dat" and the key
// bindings of "keystrokes.dat", both in the folder given at creation. Section "Editor" is written
// only by SaveEditorSettings; the object does not save when it is destroyed.
class TEditorConfiguration : public QObject
{
    Q_OBJECT
public:
    // Whether a font family is installed; the window layer asks its font database. Without one,
    // no font counts as installed.
    using TFontInstalled = std::function<bool(const QString &family)>;

    explicit TEditorConfiguration(const QString &folder, TFontInstalled fontInstalled = {}, QObject *parent = nullptr);
    ~TEditorConfiguration() override;

    bool State(TEditorState state) const { return m_states[state]; }
    void SetState(TEditorState state, bool on) { m_states[state] = on; }
    int Option(TEditorOption option) const { return m_options[option]; }
    void SetOption(TEditorOption option, int value) { m_options[option] = value; }
    TColor Color(TEditorColor color) const { return m_colors[color]; }
    void SetColor(TEditorColor color, TColor value) { m_colors[color] = value; }
    const TFontInfo &EditorFont() const { return m_font; }
    void SetEditorFont(const TFontInfo &font) { m_font = font; }

    void LoadEditorSettings();
    // Section "Editor" in one write of the file; false with *error when it could not be written.
    TResult<void> SaveEditorSettings();

    // nullopt: the control's default bindings (no file, or a damaged one); an empty list: no bindings.
    const std::optional<QVector<TKeystroke>> &Keystrokes() const { return m_keystrokes; }
    void LoadKeystrokes();
    // Copies the bindings, writes "keystrokes.dat" and tells the open editors (KeystrokesChanged),
    // also when the file could not be written.
    TResult<void> SetKeystrokes(const QVector<TKeystroke> &keystrokes);

    QString SettingsFileName() const;
    QString KeystrokesFileName() const;

    static QString StateName(TEditorState state);
    static QString OptionName(TEditorOption option);
    static QString ColorName(TEditorColor color);
    static bool DefaultState(TEditorState state) { return (cDefaultEditorStates >> state) & 1u; }
    static int DefaultOption(TEditorOption option);
    static TColor DefaultColor(TEditorColor color);
    static TFontInfo DefaultFont(const TFontInstalled &fontInstalled);

signals:
    void KeystrokesChanged();

private:
    QString m_folder;
    std::unique_ptr<TIniFileEx> m_settings;
    std::array<bool, cEditorStateCount> m_states{};
    std::array<int, cEditorOptionCount> m_options{};
    std::array<TColor, cEditorColorCount> m_colors{};
    TFontInfo m_font;
    std::optional<QVector<TKeystroke>> m_keystrokes;
};
