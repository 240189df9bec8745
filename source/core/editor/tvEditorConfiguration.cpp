#include "editor/tvEditorConfiguration.h"

#include "ini/TIniFileEx.h"

#include <QDir>

namespace {
const QString kSection = QStringLiteral("Editor");
const QString kFontKey = QStringLiteral("TFont");

const char *const kStateNames[cEditorStateCount] = {
    "eoAltSetsColumnMode", "eoAutoIndent", "eoAutoSizeMaxScrollWidth", "eoCloseBrace", "eoCloseDoubleQuote",
    "eoCloseParentheses", "eoCloseSingleQuote", "eoCloseSquareBracket", "eoDragDropEditing", "eoDropFiles",
    "eoEnhanceEndKey", "eoEnhanceHomeKey", "eoGroupUndo", "eoHalfPageScroll", "eoKeepCaretX", "eoLineNumbers",
    "eoMatchBrackets", "eoRightMouseMovesCursor", "eoScrollByOneLess", "eoScrollHintFollows", "eoScrollPastEof",
    "eoScrollPastEol", "eoShowScrollHint", "eoShowSpecialChars", "eoSmartTabDelete", "eoSmartTabs", "eoTabIndent",
    "eoTabsToSpaces", "eoTrimTrailingSpaces", "eoUndoAfterSave", "eoWordWrap",
};
const char *const kOptionNames[cEditorOptionCount] = {"eoTabWidth", "eoExtraLineSpacing", "eoMaximumUndo", "eoRightEdge"};
const int kOptionDefaults[cEditorOptionCount] = {4, 0, 1024, 80};
const char *const kColorNames[cEditorColorCount] = {
    "ecSelectionBG", "ecSelectionFG", "ecBookmarkBG", "ecBookmarkFG", "ecMatchedLineBG", "ecMatchedLineFG", "ecActiveLineBG",
};
const TColor kColorDefaults[cEditorColorCount] = {
    SystemColor(scHighlight), SystemColor(scHighlightText), 16711680u, SystemColor(scWindow),
    15780518u, SystemColor(scWindow), cNoColor,
};
} // namespace

TEditorConfiguration::TEditorConfiguration(const QString &folder, TFontInstalled fontInstalled, QObject *parent)
    : QObject(parent), m_folder(folder)
{
    for (int i = 0; i < cEditorStateCount; ++i)
        m_states[i] = DefaultState(TEditorState(i));
    for (int i = 0; i < cEditorOptionCount; ++i)
        m_options[i] = kOptionDefaults[i];
    for (int i = 0; i < cEditorColorCount; ++i)
        m_colors[i] = kColorDefaults[i];
    m_font = DefaultFont(fontInstalled);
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

TFontInfo TEditorConfiguration::DefaultFont(const TFontInstalled &fontInstalled)
{
    TFontInfo font;
    const QString preferred = QStringLiteral("Consolas");
    font.Name = fontInstalled && fontInstalled(preferred) ? preferred : QStringLiteral("Courier New");
    font.Size = 11;
    return font;
}

void TEditorConfiguration::LoadEditorSettings()
{
    for (int i = 0; i < cEditorStateCount; ++i)
        m_states[i] = m_settings->ReadBool(kSection, StateName(TEditorState(i)), DefaultState(TEditorState(i)));
    for (int i = 0; i < cEditorOptionCount; ++i)
        m_options[i] = m_settings->ReadInteger(kSection, OptionName(TEditorOption(i)), kOptionDefaults[i]);
    for (int i = 0; i < cEditorColorCount; ++i)
        m_colors[i] = m_settings->ReadColor(kSection, ColorName(TEditorColor(i)), kColorDefaults[i]);
    m_settings->ReadFont(kSection, kFontKey, m_font);
}

bool TEditorConfiguration::SaveEditorSettings()
{
    bool ok = true;
    for (int i = 0; i < cEditorStateCount; ++i)
        ok = m_settings->WriteBool(kSection, StateName(TEditorState(i)), m_states[i]) && ok;
    for (int i = 0; i < cEditorOptionCount; ++i)
        ok = m_settings->WriteInteger(kSection, OptionName(TEditorOption(i)), m_options[i]) && ok;
    for (int i = 0; i < cEditorColorCount; ++i)
        ok = m_settings->WriteColor(kSection, ColorName(TEditorColor(i)), m_colors[i]) && ok;
    ok = m_settings->WriteFont(kSection, kFontKey, m_font) && ok;
    return ok;
}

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
    m_keystrokes = keystrokes;
    TResult<void> written = TKeystrokeFile::Write(KeystrokesFileName(), keystrokes);
    emit KeystrokesChanged();
    return written;
}
