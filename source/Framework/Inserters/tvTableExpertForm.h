#pragma once

#include "Widgets/tvDialogForm.h"

#include <QPointer>

class QComboBox;
class QSpinBox;
class QTableWidget;
class TColorButton;
class TEditorForm;
struct TTableSpec;

// "Table Designer": a table element with its rows and cells, written into the document at the caret.
class TTableExpertForm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TTableExpertForm(TEditorForm *document, QWidget *parent = nullptr);

    QTableWidget *Grid;
    QSpinBox *RowCount;
    QSpinBox *ColCount;
    QSpinBox *WidthEdit;
    QComboBox *WidthType;
    QSpinBox *HeightEdit;
    QComboBox *HeightType;
    QSpinBox *CellPadding;
    QSpinBox *CellSpacing;
    QSpinBox *BorderEdit;
    QComboBox *Alignment;
    TColorButton *BgColor;
    TColorButton *BorderColor;
    QComboBox *Frame;
    QComboBox *Rules;

    TTableSpec Spec() const;
    void UpdateGrid();
    void DoInsertTable();

private:
    QPointer<TEditorForm> m_document;
};
