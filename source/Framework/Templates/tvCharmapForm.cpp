/*
 * Builds the entity chooser's fixed grid from an entity table that is loaded once, at
 * construction. Each entry gets one cell in row-major order, and the cells past the table's end
 * stay empty and disabled. Qt's cell signals give (row, column); they are swapped to (column, row)
 * before they reach CellClicked and CellDoubleClicked, and both of these resolve the cell through
 * EntityAt. The active document is asked for through the provider at each double click and is
 * never stored. The window centres itself only on its first show.
 */
#include "Templates/tvCharmapForm.h"

#include "Documents/tvEditorForm.h"
#include "Widgets/tvDialogForm.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TCharmapForm::TCharmapForm(const QString &entityFileName, TDocumentProvider activeDocument, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_activeDocument(std::move(activeDocument))
    , m_entities(THtmlEntityTable::Load(entityFileName))
    , m_grid(new QTableWidget(cRows, cColumns, this))
{
    // Closing frees the form, so no caller may keep a pointer to it after it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("HTML Entities"));
    ApplyFormLook(this);
    setFont(QFont(QStringLiteral("Verdana"), 9));

    m_grid->setObjectName(QStringLiteral("EntityGrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setShowGrid(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    // The columns keep a fixed width: 18 × 16 = 288 pixels, which fits in the 301 that the two
    // 4-pixel margins leave of the 309-pixel width.
    m_grid->horizontalHeader()->setDefaultSectionSize(cCellWidth);
    // The rows share the height that the fixed client area leaves them.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    for (int row = 0; row < cRows; ++row) {
        for (int column = 0; column < cColumns; ++column) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            // Cells map to entries row by row, so the cell at column 2, row 1 shows entry 1 * 18 +
            // 2 = 20.
            if (const THtmlEntity *entity = EntityAt(column, row))
                item->setText(entity->Character);
            else
                item->setFlags(Qt::NoItemFlags); // beyond the table: empty and inert
            m_grid->setItem(row, column, item);
        }
    }
    // Qt passes the row first; the lambdas swap the values into the (column, row) order that the
    // form's own methods take.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) { CellClicked(column, row); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { CellDoubleClicked(column, row); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(cBorder, cBorder, cBorder, cBorder);
    layout->addWidget(m_grid);
    setFixedSize(cClientWidth, cClientHeight);
}

const THtmlEntity *TCharmapForm::EntityAt(int column, int row) const
{
    if (column < 0 || column >= cColumns || row < 0 || row >= cRows)
        return nullptr;
    // Both checks matter. The column check keeps (18, 0) from reaching entry 18, which belongs to
    // the first cell of row 1. The index check covers a table with fewer than 108 entries.
    const int index = row * cColumns + column;
    return index < m_entities.size() ? &m_entities.at(index) : nullptr;
}

void TCharmapForm::CellClicked(int column, int row)
{
    if (const THtmlEntity *entity = EntityAt(column, row))
        m_grid->setToolTip(entity->Description);
}

void TCharmapForm::CellDoubleClicked(int column, int row)
{
    const THtmlEntity *entity = EntityAt(column, row);
    // An entry without an insert text must not replace the selection with nothing.
    if (!entity || entity->InsertText.isEmpty() || !m_activeDocument)
        return;
    // The provider is asked again at this point, because the active document may have changed
    // while the window stayed open. A null result skips the insert.
    if (TEditorForm *document = m_activeDocument())
        document->InsertText(entity->InsertText);
}

void TCharmapForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) { // later shows keep where the user moved it
        CenterOnScreen(this);
        m_placed = true;
    }
}
