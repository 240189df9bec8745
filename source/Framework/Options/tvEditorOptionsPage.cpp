/*
 * Builds the editor options page from three tables: check boxes for the on/off editor states,
 * labelled spin boxes for the numeric options, and a button for the font. Boxes and spin boxes are
 * kept in hashes keyed by state or option, so LoadPage and StorePage just walk the hashes against
 * the configuration. The font is handled apart: ChooseFont writes it into the configuration at
 * once, m_loadedFont keeps the font seen at the last load or store, and m_fontChanged tells
 * StorePage to pass the font on to the highlighters and RevertPage to put the old one back.
 */
#include "Options/tvEditorOptionsPage.h"

#include "Editing/tvEditorModule.h"
#include "Editing/tvEditorSettingsApply.h"
#include "Widgets/IPrompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One check box: the state it edits, its caption and its tool tip.
struct TStateBox
{
    TEditorState State;
    const char *Caption;
    const char *Hint;
};

// Laid out two to a row in table order; the fifth entry (index 4), for instance, goes to row 2,
// column 0.
const TStateBox cStateBoxes[] = {
    {eoAltSetsColumnMode, "Alt Sets Column Mode", "Holding Alt while selecting with the mouse selects a column block"},
    {eoAutoIndent, "Auto Indent", "A new line starts at the indentation of the line above"},
    {eoEnhanceHomeKey, "Enhance Home Key", "Home goes to the first non-blank character of the line first"},
    {eoEnhanceEndKey, "Enhance End Key", "End goes to the last non-blank character of the line first"},
    {eoGroupUndo, "Group Undo/Redo", "Undo and redo take back a run of changes of the same kind at once"},
    {eoHalfPageScroll, "Half Page Scroll", "Page Up and Page Down move by half a screen"},
    {eoRightMouseMovesCursor, "Right Click Moves Cursor", "A right click moves the cursor before the menu opens"},
    {eoScrollPastEof, "Scroll Past End Of File", "The text can be scrolled beyond its last line"},
    {eoScrollPastEol, "Scroll Past End Of Line", "The cursor can be placed beyond the end of a line"},
    {eoSmartTabDelete, "Smart Tab Delete", "Backspace in the indentation removes one indentation level"},
    {eoSmartTabs, "Smart Tabs", "Tab moves to the start of the next word of the line above"},
    {eoShowSpecialChars, "Show Special Characters", "Blanks, tabs and line ends are shown as symbols"},
    {eoTabIndent, "Tab Indent", "Tab and Shift+Tab indent and unindent the selected lines"},
    {eoTabsToSpaces, "Tabs To Spaces", "Typing Tab inserts blanks instead of a tab character"},
    {eoTrimTrailingSpaces, "Trim Trailing Spaces", "Blanks at the end of a line are removed"},
    {eoLineNumbers, "Show Line Numbers", "Line numbers are shown in the gutter"},
    {eoUndoAfterSave, "Undo After Save", "Changes can still be undone after the file has been saved"},
    {eoMatchBrackets, "Highlight Matching Brackets", "The bracket matching the one at the cursor is marked"},
};

// The captions are the typed characters themselves, shown side by side in one group.
const TStateBox cCloseBoxes[] = {
    {eoCloseBrace, "{", "Typing { also inserts }"},
    {eoCloseSquareBracket, "[", "Typing [ also inserts ]"},
    {eoCloseParentheses, "(", "Typing ( also inserts )"},
    {eoCloseDoubleQuote, "\"", "Typing \" also inserts the closing \""},
    {eoCloseSingleQuote, "'", "Typing ' also inserts the closing '"},
};

struct TOptionEdit
{
    TEditorOption Option;
    const char *Caption;
    int Minimum;
    int Maximum;
};

// Minimum and maximum become the spin box's range, so a loaded value outside it is clamped by
// QSpinBox to the nearest bound; the tab width cannot go below 1.
const TOptionEdit cOptionEdits[] = {
    {eoExtraLineSpacing, "Line Spacing", 0, 100},
    {eoMaximumUndo, "Max Undo", 0, 65535},
    {eoRightEdge, "Right Margin:", 0, 1024},
    {eoTabWidth, "Tab Width", 1, 64},
};

} // namespace

TEditorOptionsPage::TEditorOptionsPage(TEditorConfiguration &config, QWidget *parent)
    : TOptionsPage(parent), m_config(config), m_textFont(new QPushButton(this))
{
    setObjectName(QStringLiteral("EditorOptionsPage"));
    SetModified(); // stored on every apply

    auto *layout = new QVBoxLayout(this);
    auto *switches = new QGridLayout;
    int row = 0;
    for (const TStateBox &b : cStateBoxes) {
        auto *box = new QCheckBox(QString::fromUtf8(b.Caption), this);
        box->setObjectName(TEditorConfiguration::StateName(b.State));
        box->setToolTip(QString::fromUtf8(b.Hint));
        // row / 2 gives the grid row and row % 2 the column, so the boxes fill the grid left to
        // right.
        switches->addWidget(box, row / 2, row % 2);
        // Both tables share m_states, so a state listed in both would keep only its last box.
        m_states.insert(b.State, box);
        ++row;
    }
    layout->addLayout(switches);

    auto *close = new QGroupBox(QStringLiteral("Automatically Close"), this);
    auto *closeLayout = new QHBoxLayout(close);
    for (const TStateBox &b : cCloseBoxes) {
        auto *box = new QCheckBox(QString::fromUtf8(b.Caption), close);
        box->setObjectName(TEditorConfiguration::StateName(b.State));
        box->setToolTip(QString::fromUtf8(b.Hint));
        closeLayout->addWidget(box);
        m_states.insert(b.State, box);
    }
    closeLayout->addStretch();
    layout->addWidget(close);

    auto *numbers = new QGridLayout;
    int column = 0;
    for (const TOptionEdit &e : cOptionEdits) {
        auto *spin = new QSpinBox(this);
        spin->setObjectName(TEditorConfiguration::OptionName(e.Option));
        spin->setRange(e.Minimum, e.Maximum);
        auto *label = new QLabel(QString::fromUtf8(e.Caption), this);
        // The buddy makes the label's mnemonic move focus to the spin box.
        label->setBuddy(spin);
        numbers->addWidget(label, 0, column);
        numbers->addWidget(spin, 1, column);
        m_options.insert(e.Option, spin);
        ++column;
    }
    layout->addLayout(numbers);

    layout->addWidget(new QLabel(QStringLiteral("Editor Font"), this));
    m_textFont->setObjectName(QStringLiteral("TextFont"));
    m_textFont->setToolTip(QStringLiteral("Click to change the editor font"));
    m_textFont->setMinimumHeight(48);
    layout->addWidget(m_textFont);
    layout->addStretch();
    // Clicks go to ChooseFont, which changes the configuration at once, not when the page is
    // stored.
    connect(m_textFont, &QPushButton::clicked, this, &TEditorOptionsPage::ChooseFont);
}

void TEditorOptionsPage::LoadPage()
{
    for (auto it = m_states.constBegin(); it != m_states.constEnd(); ++it)
        it.value()->setChecked(m_config.State(TEditorState(it.key())));
    for (auto it = m_options.constBegin(); it != m_options.constEnd(); ++it)
        it.value()->setValue(m_config.Option(TEditorOption(it.key())));
    // The loaded font is the baseline for both the change test in ChooseFont and the undo in
    // RevertPage.
    m_loadedFont = m_config.EditorFont();
    m_fontChanged = false;
    ShowFont();
}

TResult<void> TEditorOptionsPage::StorePage()
{
    for (auto it = m_states.constBegin(); it != m_states.constEnd(); ++it)
        m_config.SetState(TEditorState(it.key()), it.value()->isChecked());
    for (auto it = m_options.constBegin(); it != m_options.constEnd(); ++it)
        m_config.SetOption(TEditorOption(it.key()), it.value()->value());
    // Only after a new font was chosen. The baseline then moves to it, so a later RevertPage keeps
    // the stored font.
    if (m_fontChanged) {
        // Highlighters keep a font of their own for the documents opened later.
        GetEditorModule().SetHighlighterFont(FontFromInfo(m_config.EditorFont()));
        m_loadedFont = m_config.EditorFont();
        m_fontChanged = false;
    }
    return {}; // the dialog writes section "Editor" after every page
}

void TEditorOptionsPage::RevertPage()
{
    // There is nothing to undo unless ChooseFont left a font in the configuration that differs
    // from the baseline.
    if (!m_fontChanged)
        return;
    m_config.SetEditorFont(m_loadedFont);
    m_fontChanged = false;
    ShowFont();
}

void TEditorOptionsPage::ChooseFont()
{
    const std::optional<QFont> chosen =
        Prompter().ChooseFont(this, FontFromInfo(m_config.EditorFont()), QStringLiteral("Editor Font"), true);
    if (!chosen)
        return;
    // Starts from the current font so that fields the dialog does not set are kept.
    TFontInfo font = m_config.EditorFont();
    font.Name = chosen->family();
    // pointSize is -1 for a font sized in pixels, and then the old size stays: a chosen 12pt font
    // gives 12, while a pixel-sized one keeps the previous 10.
    font.Size = chosen->pointSize() > 0 ? chosen->pointSize() : font.Size;
    font.Bold = chosen->bold();
    font.Italic = chosen->italic();
    font.Underline = chosen->underline();
    font.StrikeOut = chosen->strikeOut();
    m_config.SetEditorFont(font);
    // Choosing the loaded font again clears the flag, so StorePage and RevertPage then leave the
    // font alone.
    m_fontChanged = m_config.EditorFont() != m_loadedFont;
    ShowFont();
}

void TEditorOptionsPage::ShowFont()
{
    const TFontInfo &font = m_config.EditorFont();
    m_textFont->setFont(FontFromInfo(font));
    // The button shows the font in itself, for example "Courier New 10pt".
    m_textFont->setText(QStringLiteral("%1 %2pt").arg(font.Name).arg(font.Size));
}
