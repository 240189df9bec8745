/*
 * Turns a TEditorConfiguration into QScintilla settings. ApplyToEditor sets the control's own
 * options, margins, spacing, colours and font, and passes the switches the control has no setting
 * for to the editor's TEditorBehaviour. It then rebinds the keys through ApplyKeystrokes and,
 * last, reassigns Home and Shift+Home. Key bindings are rebuilt against a table of a fresh
 * control's default bindings, which is captured once and shared by ApplyKeystrokes (to restore the
 * defaults) and DefaultKeystrokes (to list them in the stored form). Single keys go onto the
 * control's command set, while two-key chords go to TEditorBehaviour.
 */
#include "Editing/tvEditorSettingsApply.h"

#include "Editing/tvEditorBehaviour.h"
#include "Editing/tvHighlighters.h"
#include "editor/tvEditorConfiguration.h"
#include "settings/TShortcutCodes.h"
#include "gui/DesktopLook.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QHash>
#include <QVariant>

namespace {

// One command's primary and alternate key as combined Qt key codes, where 0 means no key is bound.
struct TDefaultBinding
{
    int Key = 0;
    int AlternateKey = 0;
};

// The bindings a fresh control starts with, taken once.
const QHash<int, TDefaultBinding> &defaultBindings()
{
    // The table is filled on first use from a throwaway control, before any ApplyKeystrokes call
    // on it could change its bindings. Building a QsciScintilla needs the application object, so
    // the first call must come after it exists. The static initialiser runs only once.
    static const QHash<int, TDefaultBinding> bindings = [] {
        QHash<int, TDefaultBinding> map;
        QsciScintilla fresh;
        for (const QsciCommand *cmd : fresh.standardCommands()->commands())
            map.insert(int(cmd->command()), {cmd->key(), cmd->alternateKey()});
        return map;
    }();
    return bindings;
}

// Turns the stored key and shift state into a combined Qt key, or 0 when the shortcut maps to no
// known Qt key. Callers use that 0 as a "not bindable" flag.
int qtKeyOf(uint16_t key, uint8_t shift)
{
    const QKeyCombination combination = ShortcutToKeyCombination(TKeystroke::ToShortcut(key, shift));
    return combination.key() == Qt::Key_unknown ? 0 : combination.toCombined();
}

} // namespace

// The size is raised to at least 1 point. The bold, italic, underline and strike-out flags are
// copied as given.
QFont FontFromInfo(const TFontInfo &spec)
{
    // A family this machine lacks gives the desktop's fixed-width font, never a proportional one.
    QFont font = FixedWidthFont(spec.Name, qMax(1, spec.Size));
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    font.setStrikeOut(spec.StrikeOut);
    return font;
}

// Tries style numbers 0 to 127 and treats a style with no description as unused by the lexer,
// leaving it untouched. Strike-out comes from the passed font, while bold, italic and underline
// come from the style's current font.
void ApplyFontToLexer(QsciLexer *lexer, const QFont &font)
{
    lexer->setDefaultFont(font);
    for (int style = 0; style <= 127; ++style) {
        if (lexer->description(style).isEmpty())
            continue;
        QFont f = font;
        const QFont current = lexer->font(style);
        f.setBold(current.bold());
        f.setItalic(current.italic());
        f.setUnderline(current.underline());
        lexer->setFont(f, style);
    }
}

void ApplyToEditor(const TEditorConfiguration &config, QsciScintilla *editor)
{
    auto on = [&](TEditorState s) { return config.State(s); };

    // The option set: the switches the control has a setting for.
    editor->setAutoIndent(on(eoAutoIndent));
    editor->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, on(eoAutoSizeMaxScrollWidth) ? 1L : 0L);
    editor->SendScintilla(QsciScintillaBase::SCI_SETCARETSTICKY,
                          on(eoKeepCaretX) ? long(QsciScintillaBase::SC_CARETSTICKY_ON)
                                           : long(QsciScintillaBase::SC_CARETSTICKY_OFF));
    // Brackets are matched only with a highlighter (the highlighter's choice follows it there).
    editor->setProperty("matchBrackets", on(eoMatchBrackets));
    // The wish is also kept on the editor as the matchBrackets property. The control itself
    // matches only when it already has a lexer, so calling this before a highlighter is attached
    // leaves matching off.
    editor->setBraceMatching(on(eoMatchBrackets) && editor->lexer() ? QsciScintilla::StrictBraceMatch
                                                                    : QsciScintilla::NoBraceMatch);
    // Scintilla's flag has the opposite sense: 1 stops scrolling at the last line, so "scroll past
    // end of file" sends 0.
    editor->SendScintilla(QsciScintillaBase::SCI_SETENDATLASTLINE, on(eoScrollPastEof) ? 0L : 1L);
    editor->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                          on(eoScrollPastEol)
                              ? long(QsciScintillaBase::SCVS_USERACCESSIBLE | QsciScintillaBase::SCVS_RECTANGULARSELECTION)
                              : long(QsciScintillaBase::SCVS_NONE));
    editor->setWhitespaceVisibility(on(eoShowSpecialChars) ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    editor->setEolVisibility(on(eoShowSpecialChars));
    editor->setBackspaceUnindents(on(eoSmartTabDelete));
    editor->setTabIndents(on(eoTabIndent));
    editor->setIndentationsUseTabs(!on(eoTabsToSpaces));

    // The switches the control has no setting for act through the editor's own handlers (the
    // closing characters and eoUndoAfterSave through the document window). The control keeps an
    // unlimited undo history; the handlers stop undoing after the maximum number of steps.
    TEditorBehaviour::TSwitches switches;
    switches.SmartTabs = on(eoSmartTabs);
    switches.TrimTrailingSpaces = on(eoTrimTrailingSpaces);
    switches.EnhanceEndKey = on(eoEnhanceEndKey);
    switches.HalfPageScroll = on(eoHalfPageScroll);
    switches.ScrollByOneLess = on(eoScrollByOneLess);
    switches.GroupUndo = on(eoGroupUndo);
    switches.RightMouseMovesCursor = on(eoRightMouseMovesCursor);
    switches.AltSetsColumnMode = on(eoAltSetsColumnMode);
    switches.DragDropEditing = on(eoDragDropEditing);
    switches.DropFiles = on(eoDropFiles);
    switches.ShowScrollHint = on(eoShowScrollHint);
    switches.ScrollHintFollows = on(eoScrollHintFollows);
    // A negative undo limit from the settings becomes 0.
    switches.MaximumUndo = qMax(0, config.Option(eoMaximumUndo));
    TEditorBehaviour::Of(editor).SetSwitches(switches);

    // Line numbers and word wrap.
    editor->setMarginLineNumbers(0, on(eoLineNumbers));
    // Five digits' width is reserved for line numbers. With line numbers off, the margin width is
    // then set explicitly to zero.
    editor->setMarginWidth(0, on(eoLineNumbers) ? QStringLiteral("00000") : QString());
    if (!on(eoLineNumbers))
        editor->setMarginWidth(0, 0);
    editor->setWrapMode(on(eoWordWrap) ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);

    // Numbers (the maximum undo count is with the switches above).
    const int spacing = qMax(0, config.Option(eoExtraLineSpacing));
    // The extra spacing is split between ascent and descent, with the odd pixel going below. For
    // example, 5 gives 2 above and 3 below the line.
    editor->SendScintilla(QsciScintillaBase::SCI_SETEXTRAASCENT, long(spacing / 2));
    editor->SendScintilla(QsciScintillaBase::SCI_SETEXTRADESCENT, long(spacing - spacing / 2));
    // The tab width is at least 1. A right edge of 0 or less hides the edge line, and a negative
    // one is stored as column 0.
    editor->setTabWidth(qMax(1, config.Option(eoTabWidth)));
    editor->setEdgeColumn(qMax(0, config.Option(eoRightEdge)));
    editor->setEdgeMode(config.Option(eoRightEdge) > 0 ? QsciScintilla::EdgeLine : QsciScintilla::EdgeNone);

    // Colours.
    const TColor active = config.Color(ecActiveLineBG);
    // cNoColor for the active line turns the caret-line highlight off instead of painting a
    // colour.
    editor->setCaretLineVisible(active != cNoColor);
    if (active != cNoColor)
        editor->setCaretLineBackgroundColor(ToQColor(active));
    editor->setSelectionBackgroundColor(ToQColor(config.Color(ecSelectionBG)));
    editor->setSelectionForegroundColor(ToQColor(config.Color(ecSelectionFG)));
    editor->setMatchedBraceBackgroundColor(ToQColor(config.Color(ecMatchedLineBG)));
    editor->setMatchedBraceForegroundColor(ToQColor(config.Color(ecMatchedLineFG)));

    // The font: on the control and on every style of its lexer, keeping each style's emphasis.
    const QFont font = FontFromInfo(config.EditorFont());
    editor->setFont(font);
    editor->setMarginsFont(font);
    if (QsciLexer *lexer = editor->lexer())
        ApplyFontToLexer(lexer, font);

    ApplyKeystrokes(editor, config.Keystrokes());
    // After the bindings: Home goes to the first non-blank character first.
    const long home = QsciScintillaBase::SCK_HOME;
    // Scintilla key definitions carry the modifiers in the high 16 bits, so Shift+Home is
    // SCMOD_SHIFT shifted left by 16 and OR-ed with the key code.
    const long shiftHome = home | (long(QsciScintillaBase::SCMOD_SHIFT) << 16);
    const bool enhanced = on(eoEnhanceHomeKey);
    editor->SendScintilla(QsciScintillaBase::SCI_ASSIGNCMDKEY, home,
                          long(enhanced ? QsciScintillaBase::SCI_VCHOME : QsciScintillaBase::SCI_HOME));
    editor->SendScintilla(QsciScintillaBase::SCI_ASSIGNCMDKEY, shiftHome,
                          long(enhanced ? QsciScintillaBase::SCI_VCHOMEEXTEND : QsciScintillaBase::SCI_HOMEEXTEND));
}

void ApplyKeystrokes(QsciScintilla *editor, const std::optional<QVector<TKeystroke>> &keystrokes)
{
    const QHash<int, TDefaultBinding> &defaults = defaultBindings();
    QsciCommandSet *set = editor->standardCommands();
    // Two-key chords are run by the editor's key handler, which the control has no binding for.
    QVector<TEditorBehaviour::TChord> chords;
    // Here only entries with a second key count, as chords. A chord whose first or second key has
    // no Qt key is dropped.
    if (keystrokes) {
        for (const TKeystroke &k : *keystrokes) {
            if (k.Key2 == 0)
                continue;
            const TEditorBehaviour::TChord chord{qtKeyOf(k.Key, k.Shift), qtKeyOf(k.Key2, k.Shift2), int(k.Command)};
            if (chord.First && chord.Second)
                chords.append(chord);
        }
    }
    // The chord list is replaced even when it is empty or keystrokes is nullopt, so chords from an
    // earlier list do not linger.
    TEditorBehaviour::Of(editor).SetChords(chords);
    // Clear first so that a key moved from one command to another is not unbound afterwards.
    for (QsciCommand *cmd : set->commands()) {
        cmd->setKey(0);
        cmd->setAlternateKey(0);
    }
    for (QsciCommand *cmd : set->commands()) {
        int key = 0;
        int alternate = 0;
        // With nullopt, each command gets back the pair captured from the fresh control. A command
        // missing from that table gets 0 for both keys.
        if (!keystrokes) {
            const TDefaultBinding binding = defaults.value(int(cmd->command()));
            key = binding.Key;
            alternate = binding.AlternateKey;
        } else {
            // The first usable single key listed for the command becomes its key and the second
            // becomes its alternate. Further keys, and keys QScintilla refuses, are skipped. For
            // example, entries A, B and C for one command bind A and B.
            for (const TKeystroke &k : *keystrokes) {
                if (k.Command != uint16_t(cmd->command()) || k.Key2 != 0)
                    continue;
                const int qtKey = qtKeyOf(k.Key, k.Shift);
                if (!qtKey || !QsciCommand::validKey(qtKey))
                    continue;
                if (!key)
                    key = qtKey;
                else if (!alternate)
                    alternate = qtKey;
            }
        }
        cmd->setKey(key);
        cmd->setAlternateKey(alternate);
    }
}

// Converts both keys of every default binding back to the stored form, skipping unbound keys and
// keys that have no stored shortcut code. One command can yield two entries.
QVector<TKeystroke> DefaultKeystrokes()
{
    QVector<TKeystroke> list;
    const QHash<int, TDefaultBinding> &defaults = defaultBindings();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        for (int qtKey : {it->Key, it->AlternateKey}) {
            if (!qtKey)
                continue;
            const int shortcut = KeyCombinationToShortcut(QKeyCombination::fromCombined(qtKey));
            if (!shortcut)
                continue;
            TKeystroke k;
            TKeystroke::FromShortcut(shortcut, k.Key, k.Shift);
            k.Command = uint16_t(it.key());
            list.append(k);
        }
    }
    // A hash has no fixed iteration order. Sorting by command, then key, then shift gives the same
    // list on every call.
    std::sort(list.begin(), list.end(), [](const TKeystroke &a, const TKeystroke &b) {
        return std::tie(a.Command, a.Key, a.Shift) < std::tie(b.Command, b.Key, b.Shift);
    });
    return list;
}
