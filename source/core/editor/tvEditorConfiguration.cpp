/*
 * Holds the editor's switches, numbers, colours and font in arrays indexed by the header's enums,
 * plus optional key bindings, and moves them between memory and two files in the folder given at
 * creation. The name and default tables below are indexed by those same enums, so their entries
 * must follow the enum order. The constructor gives every value its default, opens "settings.dat",
 * reads it, and then reads the bindings. The setters change memory only. SaveEditorSettings writes
 * section "Editor", and SetKeystrokes writes its own file and emits KeystrokesChanged.
 */
#include "editor/tvEditorConfiguration.h"

#include "ini/TIniFileEx.h"
#include "settings/TSettingKeys.h"

#include <QDir>

namespace {

// Entry n is the key of switch n in TEditorState order, so a new switch needs its name at the same
// index.
const char *const kStateNames[cEditorStateCount] = {
    "eoAltSetsColumnMode", "eoAutoIndent", "eoAutoSizeMaxScrollWidth", "eoCloseBrace", "eoCloseDoubleQuote",
    "eoCloseParentheses", "eoCloseSingleQuote", "eoCloseSquareBracket", "eoDragDropEditing", "eoDropFiles",
    "eoEnhanceEndKey", "eoEnhanceHomeKey", "eoGroupUndo", "eoHalfPageScroll", "eoKeepCaretX", "eoLineNumbers",
    "eoMatchBrackets", "eoRightMouseMovesCursor", "eoScrollByOneLess", "eoScrollHintFollows", "eoScrollPastEof",
    "eoScrollPastEol", "eoShowScrollHint", "eoShowSpecialChars", "eoSmartTabDelete", "eoSmartTabs", "eoTabIndent",
    "eoTabsToSpaces", "eoTrimTrailingSpaces", "eoUndoAfterSave", "eoWordWrap",
};
// The names and the defaults on the next line are parallel arrays in TEditorOption order.
const char *const kOptionNames[cEditorOptionCount] = {"eoTabWidth", "eoExtraLineSpacing", "eoMaximumUndo", "eoRightEdge"};
const int kOptionDefaults[cEditorOptionCount] = {4, 0, 1024, 80};
const char *const kColorNames[cEditorColorCount] = {
    "ecSelectionBG", "ecSelectionFG", "ecBookmarkBG", "ecBookmarkFG", "ecMatchedLineBG", "ecMatchedLineFG", "ecActiveLineBG",
};
// Defaults in TEditorColor order; the last one, ecActiveLineBG, starts as cNoColor.
const TColor kColorDefaults[cEditorColorCount] = {
    SystemColor(scHighlight), SystemColor(scHighlightText), 16711680u, SystemColor(scWindow),
    15780518u, SystemColor(scWindow), cNoColor,
};

// The declarations of section "Editor", made from the tables above.
TSetting<bool> stateSetting(int state)
{
    // The default comes from bit n of cDefaultEditorStates through DefaultState, so it matches the
    // value the constructor starts with.
    return {QString::fromLatin1(Settings::cEditorSection), TEditorConfiguration::StateName(TEditorState(state)),
            TEditorConfiguration::DefaultState(TEditorState(state))};
}
TSetting<int> optionSetting(int option)
{
    return {QString::fromLatin1(Settings::cEditorSection), TEditorConfiguration::OptionName(TEditorOption(option)),
            kOptionDefaults[option]};
}
TSetting<TColor> colorSetting(int color)
{
    return {QString::fromLatin1(Settings::cEditorSection), TEditorConfiguration::ColorName(TEditorColor(color)),
            kColorDefaults[color]};
}
} // namespace

// Defaults come first, so a value the file lacks still has one.
TEditorConfiguration::TEditorConfiguration(const QString &folder, TFontInstalled fontInstalled, QObject *parent)
    : QObject(parent), m_folder(folder)
{
    for (int i = 0; i < cEditorStateCount; ++i)
        m_states[i] = DefaultState(TEditorState(i));
    for (int i = 0; i < cEditorOptionCount; ++i)
        m_options[i] = kOptionDefaults[i];
    for (int i = 0; i < cEditorColorCount; ++i)
        m_colors[i] = kColorDefaults[i];
    // The font default must be in place before LoadEditorSettings, because the font is read with
    // the value in memory as its fallback.
    m_font = DefaultFont(fontInstalled);
    // Created before loading, because LoadEditorSettings and SaveEditorSettings dereference it.
    m_settings = std::make_unique<TIniFileEx>(SettingsFileName());
    LoadEditorSettings();
    LoadKeystrokes();
}

TEditorConfiguration::~TEditorConfiguration() = default;

QString TEditorConfiguration::SettingsFileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("settings.dat"));
}

QString TEditorConfiguration::KeystrokesFileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("keystrokes.dat"));
}

QString TEditorConfiguration::StateName(TEditorState state) { return QString::fromLatin1(kStateNames[state]); }
QString TEditorConfiguration::OptionName(TEditorOption option) { return QString::fromLatin1(kOptionNames[option]); }
QString TEditorConfiguration::ColorName(TEditorColor color) { return QString::fromLatin1(kColorNames[color]); }
int TEditorConfiguration::DefaultOption(TEditorOption option) { return kOptionDefaults[option]; }
TColor TEditorConfiguration::DefaultColor(TEditorColor color) { return kColorDefaults[color]; }

// An empty fontInstalled converts to false, so without one the result is always "Courier New";
// with one it is "Consolas" when that is installed. The size is 11 either way.
TFontInfo TEditorConfiguration::DefaultFont(const TFontInstalled &fontInstalled)
{
    TFontInfo font;
    const QString preferred = QStringLiteral("Consolas");
    font.Name = fontInstalled && fontInstalled(preferred) ? preferred : QStringLiteral("Courier New");
    font.Size = 11;
    return font;
}

// Switches, numbers and colours are read with only their declared defaults passed along, while the
// font is given the font in memory as its fallback.
void TEditorConfiguration::LoadEditorSettings()
{
    for (int i = 0; i < cEditorStateCount; ++i)
        m_states[i] = stateSetting(i).Read(*m_settings);
    for (int i = 0; i < cEditorOptionCount; ++i)
        m_options[i] = optionSetting(i).Read(*m_settings);
    for (int i = 0; i < cEditorColorCount; ++i)
        m_colors[i] = colorSetting(i).Read(*m_settings);
    m_font = Settings::EditorFont.ReadOr(*m_settings, m_font);
}

TResult<void> TEditorConfiguration::SaveEditorSettings()
{
    // The guard gathers all writes below so the file is written once, by Commit, whose result is
    // returned.
    TIniFileEx::TUpdateGuard oneWrite(*m_settings);
    for (int i = 0; i < cEditorStateCount; ++i)
        stateSetting(i).Write(*m_settings, m_states[i]);
    for (int i = 0; i < cEditorOptionCount; ++i)
        optionSetting(i).Write(*m_settings, m_options[i]);
    for (int i = 0; i < cEditorColorCount; ++i)
        colorSetting(i).Write(*m_settings, m_colors[i]);
    Settings::EditorFont.Write(*m_settings, m_font);
    return oneWrite.Commit();
}

// A failed read sets the bindings to nullopt rather than to an empty list, which would mean no
// bindings at all.
void TEditorConfiguration::LoadKeystrokes()
{
    const auto read = TKeystrokeFile::Read(KeystrokesFileName());
    if (read)
        m_keystrokes = read.value();
    else
        m_keystrokes.reset(); // damaged: the control's own bindings
}

TResult<void> TEditorConfiguration::SetKeystrokes(const QVector<TKeystroke> &keystrokes)
{
    // Memory changes before the write and the signal fires whatever the write returns, so open
    // editors take the new bindings even when the file still holds the old ones.
    m_keystrokes = keystrokes;
    TResult<void> written = TKeystrokeFile::Write(KeystrokesFileName(), keystrokes);
    emit KeystrokesChanged();
    return written;
}
