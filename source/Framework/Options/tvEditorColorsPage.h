#pragma once

#include "Options/tvOptionsPage.h"

#include <QHash>

class QCheckBox;
class TOptionColorButton;
class TEditorConfiguration;

// "Editor Color Settings": the selection, bookmark, matched-line and active-line colours of the
// document editors.
class TEditorColorsPage : public TOptionsPage
{
    Q_OBJECT
public:
    TEditorColorsPage(TEditorConfiguration &config, QWidget *parent);

    void LoadPage() override;
    TResult<void> StorePage() override;

private:
    TEditorConfiguration &m_config;
    QHash<int, TOptionColorButton *> m_buttons; // TEditorColor -> button
    QCheckBox *m_activeLine;
};
