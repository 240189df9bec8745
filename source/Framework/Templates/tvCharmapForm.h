#pragma once

#include "insight/tvHtmlEntityTable.h"

#include <QVector>
#include <QWidget>

#include <functional>

class QTableWidget;
class TEditorForm;

// The HTML entity chooser: a stay-on-top tool window with the first 18 x 6 entries of the entity
// table. A click shows an entry's description as the grid's hint, a double click inserts its text
// into the active document. It stays open until closed, and closing destroys it.
class TCharmapForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cColumns = 18;
    static constexpr int cRows = 6;
    static constexpr int cClientWidth = 309;
    static constexpr int cClientHeight = 153;
    static constexpr int cBorder = 4;
    static constexpr int cCellWidth = 16;

    // Where a double click inserts; null when no document is open.
    using TDocumentProvider = std::function<TEditorForm *()>;

    // Without the entity file the grid stays empty.
    TCharmapForm(const QString &entityFileName, TDocumentProvider activeDocument, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    // The entry of a cell, or null for a cell beyond the table.
    const THtmlEntity *EntityAt(int column, int row) const;

    void CellClicked(int column, int row);
    void CellDoubleClicked(int column, int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDocumentProvider m_activeDocument;
    QVector<THtmlEntity> m_entities;
    QTableWidget *m_grid;
    bool m_placed = false;
};
