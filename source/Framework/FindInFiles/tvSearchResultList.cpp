/*
 * Shows search results in a flat QListWidget that behaves like a two-level tree. Each group in
 * m_groups has one file row, and its match rows are inserted below that row on expand and removed
 * on collapse. Each item stores its group index under rlGroup and its match index under rlMatch,
 * with -1 marking a file row. TResultDelegate paints rows from the group data, not from the item
 * text. A group's Expanded flag must agree with whether its match rows are present, and expandRow
 * and collapseRow change both together.
 */
#include "FindInFiles/tvSearchResultList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <qdrawutil.h>

namespace {

// Rows are drawn by hand: a file row as a raised bar with its sign, name and match count; a match
// row with its line number and the line, the match drawn in swapped colours.
class TResultDelegate : public QStyledItemDelegate
{
public:
    explicit TResultDelegate(TSearchResultList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Every row has the font height plus 3 pixels, which keeps uniform item sizes valid.
        return QSize(option.rect.width(), option.fontMetrics.height() + 3);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int group = index.data(TSearchResultList::rlGroup).toInt();
        const int match = index.data(TSearchResultList::rlMatch).toInt();
        // A group index that is no longer in m_groups paints nothing.
        if (group < 0 || group >= m_list->Groups().size())
            return;
        const TSearchResults &results = m_list->Groups().at(group);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(option.font);
        const QFontMetrics &fm = option.fontMetrics;
        const QRect r = option.rect;
        // A match of -1 is a file row. An in-range match is a match row, and any other value
        // paints nothing.
        if (match < 0)
            paintFile(painter, option, results, selected, fm, r);
        else if (match < results.Items.size())
            paintMatch(painter, option, results.Items.at(match), selected, fm, r);
        painter->restore();
    }

private:
    void paintFile(QPainter *painter, const QStyleOptionViewItem &option, const TSearchResults &results,
                   bool selected, const QFontMetrics &fm, const QRect &r) const
    {
        const QPalette &pal = option.palette;
        painter->fillRect(r, pal.button());
        // The panel is drawn sunken when the row is selected and raised otherwise.
        qDrawShadePanel(painter, r, pal, selected, 1);
        painter->setPen(pal.buttonText().color());
        const int baseline = r.top() + 1 + fm.ascent();
        const QString sign = results.Expanded ? QStringLiteral("-") : QStringLiteral("+");
        painter->drawText(r.left() + 3, baseline, sign);
        // The name starts past the width of "+" plus 8 pixels, so names line up whichever sign is
        // shown.
        const int nameX = r.left() + fm.horizontalAdvance(QStringLiteral("+")) + 8;
        painter->drawText(nameX, baseline, results.FileName);
        // The count starts a fixed distance from the viewport's right edge, the width of a sample
        // text plus 10. It is drawn only when it clears the name by more than 7 pixels: with
        // countX 280, a name starting at 15 and 200 wide ends at 215, so it is drawn.
        const int countX = m_list->viewport()->width() - (fm.horizontalAdvance(QStringLiteral("sItemMatches00000")) + 10);
        if (countX > nameX + fm.horizontalAdvance(results.FileName) + 7)
            painter->drawText(countX, baseline, QStringLiteral("Matches:%1").arg(results.Items.size()));
    }

    void paintMatch(QPainter *painter, const QStyleOptionViewItem &option, const TSearchResult &result,
                    bool selected, const QFontMetrics &fm, const QRect &r) const
    {
        const QPalette &pal = option.palette;
        const QColor back = selected ? pal.highlight().color() : pal.base().color();
        const QColor fore = selected ? pal.highlightedText().color() : pal.text().color();
        painter->fillRect(r, back);
        const int baseline = r.top() + 1 + fm.ascent();
        painter->setPen(fore);
        // The line number sits at 10 pixels and the line text at 60.
        painter->drawText(r.left() + 10, baseline, QString::number(result.LineNo));
        const TSearchResult::TDisplay display = result.Display();
        int x = r.left() + 60;
        painter->drawText(x, baseline, display.Before);
        x += fm.horizontalAdvance(display.Before);
        const int matchWidth = fm.horizontalAdvance(display.Match);
        // A box in the text colour is filled behind the match, and the match is drawn in the
        // background colour, which inverts it.
        painter->fillRect(QRect(x, r.top(), matchWidth, r.height()), fore);
        painter->setPen(back);
        painter->drawText(x, baseline, display.Match);
        x += matchWidth;
        painter->setPen(fore);
        painter->drawText(x, baseline, display.After);
    }

    TSearchResultList *m_list;
};

} // namespace

TSearchResultList::TSearchResultList(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("ResultList"));
    setItemDelegate(new TResultDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long lines are clipped at the right edge rather than scrolled.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TSearchResultList::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    // After a font change the rows are laid out again, so their height follows the new metrics
    // from sizeHint.
    if (event->type() == QEvent::FontChange)
        doItemsLayout();
}

void TSearchResultList::Clear()
{
    clear();
    // Items index into m_groups, so both are cleared together.
    m_groups.clear();
}

void TSearchResultList::AddGroup(TSearchResults group)
{
    // Each new group starts collapsed with only its file row; its index is its position in
    // m_groups.
    group.Expanded = false;
    const int index = int(m_groups.size());
    auto *item = new QListWidgetItem(group.FileName);
    item->setData(rlGroup, index);
    item->setData(rlMatch, -1);
    m_groups.append(std::move(group));
    addItem(item);
}

// A missing row yields -1 for both values and so never counts as a file row.
bool TSearchResultList::IsFileRow(int row) const { return MatchOf(row) < 0 && GroupOf(row) >= 0; }

int TSearchResultList::GroupOf(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(rlGroup).toInt() : -1;
}

int TSearchResultList::MatchOf(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(rlMatch).toInt() : -1;
}

// A linear scan; -1 when the group has no row.
int TSearchResultList::FileRow(int group) const
{
    for (int row = 0; row < count(); ++row)
        if (GroupOf(row) == group && MatchOf(row) < 0)
            return row;
    return -1;
}

QListWidgetItem *TSearchResultList::matchItem(int group, int match) const
{
    // The item's text is the match's display text, but what is drawn comes from the delegate.
    auto *it = new QListWidgetItem(m_groups.at(group).Items.at(match).Display().Text());
    it->setData(rlGroup, group);
    it->setData(rlMatch, match);
    return it;
}

void TSearchResultList::Toggle(int row)
{
    // Locked lists and rows that are not file rows are ignored.
    if (m_locked || !IsFileRow(row))
        return;
    if (m_groups.at(GroupOf(row)).Expanded)
        Collapse(row);
    else
        Expand(row);
}

void TSearchResultList::Expand(int fileRow)
{
    if (m_locked || !IsFileRow(fileRow))
        return;
    setUpdatesEnabled(false);
    expandRow(fileRow);
    setUpdatesEnabled(true);
}

void TSearchResultList::Collapse(int fileRow)
{
    if (m_locked || !IsFileRow(fileRow))
        return;
    setUpdatesEnabled(false);
    collapseRow(fileRow);
    setUpdatesEnabled(true);
}

void TSearchResultList::expandRow(int fileRow)
{
    const int g = GroupOf(fileRow);
    TSearchResults &group = m_groups[g];
    // An expanded group returns at once, so its match rows are never inserted twice.
    if (group.Expanded)
        return;
    for (int m = 0; m < group.Items.size(); ++m)
        insertItem(fileRow + 1 + m, matchItem(g, m));
    group.Expanded = true;
}

void TSearchResultList::collapseRow(int fileRow)
{
    // Removes every row after the file row up to the next file row or the end of the list.
    while (fileRow + 1 < count() && !IsFileRow(fileRow + 1))
        delete takeItem(fileRow + 1);
    m_groups[GroupOf(fileRow)].Expanded = false;
}

// Both work in one batch; the list keeps the focus (disabling it meanwhile would move it away).
void TSearchResultList::ExpandAll()
{
    if (m_locked)
        return;
    setUpdatesEnabled(false);
    // From the bottom up, so that the rows still to expand keep their places.
    for (int row = count() - 1; row >= 0; --row)
        if (IsFileRow(row))
            expandRow(row);
    setUpdatesEnabled(true);
}

void TSearchResultList::ContractAll()
{
    if (m_locked)
        return;
    setUpdatesEnabled(false);
    // Every match row is deleted, working from the bottom so the rows still to be checked keep
    // their indices.
    for (int row = count() - 1; row >= 0; --row)
        if (!IsFileRow(row))
            delete takeItem(row);
    for (TSearchResults &group : m_groups)
        group.Expanded = false;
    setUpdatesEnabled(true);
}

void TSearchResultList::ActivateRow(int row)
{
    // currentRow is -1 when no row is current, and that is ignored here.
    if (row < 0 || row >= count())
        return;
    if (IsFileRow(row))
        Toggle(row);
    else
        emit MatchActivated(GroupOf(row), MatchOf(row));
}

void TSearchResultList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ActivateRow(currentRow());
        return;
    // Plus, Minus and Equal all toggle; none of them asks for a particular direction.
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
        Toggle(currentRow());
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

void TSearchResultList::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class runs first so that selection and the current row are updated. A left click on
    // a file row then toggles it.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && IsFileRow(index.row()))
            Toggle(index.row());
    }
}

void TSearchResultList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Left double clicks skip the base handler, and ActivateRow alone decides what happens.
    if (event->button() != Qt::LeftButton) {
        QListWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        ActivateRow(index.row());
}
