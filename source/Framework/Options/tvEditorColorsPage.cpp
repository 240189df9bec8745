/*
 * Builds a page of colour buttons, one per editor colour, held in a hash keyed by colour so that
 * loading and storing walk the same map. The constructor makes three background-and-text groups
 * from a table, plus a group for the active-line background guarded by a check box. LoadPage
 * copies the configuration's colours into the buttons and StorePage writes them back. The
 * active-line colour is handled apart: cNoColor in the configuration means an unticked box, and an
 * unticked box stores cNoColor whatever its button shows.
 */
#include "Options/tvEditorColorsPage.h"

#include "Options/tvOptionColorButton.h"
#include "editor/tvEditorConfiguration.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TEditorColorsPage::TEditorColorsPage(TEditorConfiguration &config, QWidget *parent)
    : TOptionsPage(parent), m_config(config), m_activeLine(new QCheckBox(QStringLiteral("Active Line"), this))
{
    setObjectName(QStringLiteral("EditorColorsPage"));
    SetModified(); // stored on every apply

    auto *layout = new QVBoxLayout(this);
    // Each button is named after its colour and registered under that colour; adding the same
    // colour twice would leave only the last button in the hash.
    auto addButton = [this](TEditorColor color, QWidget *parent_) {
        auto *button = new TOptionColorButton(parent_);
        button->setObjectName(TEditorConfiguration::ColorName(color));
        m_buttons.insert(color, button);
        return button;
    };
    const struct
    {
        const char *Caption;
        TEditorColor Background;
        TEditorColor Foreground;
    } pairs[] = {
        {"Selection", ecSelectionBG, ecSelectionFG},
        {"Bookmarked Line", ecBookmarkBG, ecBookmarkFG},
        {"Matched Line", ecMatchedLineBG, ecMatchedLineFG},
    };
    // Each pair puts the background in row 0 and the text colour in row 1; the stretch in column 2
    // keeps labels and buttons packed to the left.
    for (const auto &pair : pairs) {
        auto *group = new QGroupBox(QString::fromLatin1(pair.Caption), this);
        auto *grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("Background Color"), group), 0, 0);
        grid->addWidget(addButton(pair.Background, group), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Text Color"), group), 1, 0);
        grid->addWidget(addButton(pair.Foreground, group), 1, 1);
        grid->setColumnStretch(2, 1);
        layout->addWidget(group);
    }

    auto *active = new QGroupBox(this);
    auto *grid = new QGridLayout(active);
    m_activeLine->setObjectName(QStringLiteral("ActiveLine"));
    grid->addWidget(m_activeLine, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), active), 1, 0);
    TOptionColorButton *activeButton = addButton(ecActiveLineBG, active);
    grid->addWidget(activeButton, 1, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(active);
    layout->addStretch();
    // The button is usable only while the box is ticked. LoadPage also sets the enabled state
    // itself, because setChecked emits toggled only when the state actually changes.
    connect(m_activeLine, &QCheckBox::toggled, activeButton, &QWidget::setEnabled);
}

void TEditorColorsPage::LoadPage()
{
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it)
        it.value()->SetColor(m_config.Color(TEditorColor(it.key())));
    // cNoColor here means the active line is not highlighted, so the box is ticked only for a real
    // colour.
    const TColor active = m_config.Color(ecActiveLineBG);
    m_activeLine->setChecked(active != cNoColor);
    m_buttons.value(ecActiveLineBG)->setEnabled(active != cNoColor);
    // Ticking the box without choosing a colour gives a visible one rather than "no colour".
    if (active == cNoColor)
        m_buttons.value(ecActiveLineBG)->SetColor(SystemColor(scInfoBk));
}

TResult<void> TEditorColorsPage::StorePage()
{
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        // The active-line entry is skipped here and written below, where the check box decides
        // between the button's colour and cNoColor.
        if (it.key() != ecActiveLineBG)
            m_config.SetColor(TEditorColor(it.key()), it.value()->Color());
    }
    m_config.SetColor(ecActiveLineBG, m_activeLine->isChecked() ? m_buttons.value(ecActiveLineBG)->Color() : cNoColor);
    return {}; // the dialog writes section "Editor" after every page
}
