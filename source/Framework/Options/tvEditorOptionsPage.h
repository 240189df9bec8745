#pragma once

#include "Options/tvOptionsPage.h"
#include "editor/tvEditorConfiguration.h"

#include <QFont>
#include <QHash>

class QCheckBox;
class QPushButton;
class QSpinBox;

// "Editor Options": the switches, the four numbers and the font of the document editors. The font
// takes effect in the settings object when chosen; the rest when the page is stored.
class TEditorOptionsPage : public TOptionsPage
{
    Q_OBJECT
public:
    TEditorOptionsPage(TEditorConfiguration &config, QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;
    // The font chosen on the page is taken back.
    void RevertPage() override;

    // Asks the prompter for a fixed-pitch font; the chosen one is in force at once.
    void ChooseFont();

private:
    void ShowFont();

    TEditorConfiguration &m_config;
    QHash<int, QCheckBox *> m_states; // TEditorState -> box
    QHash<int, QSpinBox *> m_options; // TEditorOption -> spin edit
    QPushButton *m_textFont;
    TFontInfo m_loadedFont;
    bool m_fontChanged = false;
};
