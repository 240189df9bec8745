/*
 * Shows a list of completion proposals whose display texts carry inline tags for pictures, colour,
 * bold and columns. ParseFormattedItem turns such a text into uniform segments, and the delegate's
 * paint and sizeHint walk those segments the same way, so the measured width matches what is
 * drawn. TCompletionPopup keeps the full display and insert lists from SetItems, and each Filter
 * rebuilds the visible rows, storing both texts under two custom roles that the delegate and the
 * accessors read back. SetItems only empties the list, so nothing is shown until Filter runs.
 */
#include "Editing/tvCompletionPopup.h"

#include "ini/TColor.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int cImageSize = 16;
// Items carry no Qt::DisplayRole text, only these roles, so the delegate draws every visible
// character itself.
constexpr int cDisplayRole = Qt::UserRole + 1;
constexpr int cInsertRole = Qt::UserRole + 2;

// An empty name, "0" or a name StringToColor rejects gives an invalid colour, which the delegate
// reads as the palette's text colour.
QColor colorFromTag(const QString &name)
{
    if (name == QLatin1String("0") || name.isEmpty())
        return QColor();
    const std::optional<TColor> c = StringToColor(name);
    if (!c)
        return QColor();
    const TColor rgb = ColorToRGB(*c);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

// Draws the segments; the first column is as wide as the text "superglobal " so that the second
// column lines up.
class TFormattedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style then draws only the background and the selection highlight, and the segments
        // are painted over them.
        opt.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor plain = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // Column n starts n times this width from the left. If "superglobal " measures 80 px,
        // column 1 starts at 2 + 96 = 98 px.
        const int columnWidth = QFontMetrics(option.font).horizontalAdvance(QStringLiteral("superglobal ")) + cImageSize;
        int x = option.rect.left() + 2;
        painter->save();
        for (const TFormattedSegment &s : ParseFormattedItem(index.data(cDisplayRole).toString())) {
            const int columnStart = option.rect.left() + 2 + s.Column * columnWidth;
            // If earlier text runs past a column's start, the next segment follows that text
            // instead of overlapping it.
            x = qMax(x, columnStart);
            if (s.Image >= 0) {
                // The picture is centred vertically: in a 20 px row it starts 2 px below the top.
                painter->drawPixmap(x, option.rect.top() + (option.rect.height() - cImageSize) / 2,
                                    CompletionImage(s.Image));
                x += cImageSize;
                continue;
            }
            QFont font = option.font;
            font.setBold(s.Bold);
            painter->setFont(font);
            // Selected rows ignore segment colours and use the highlighted-text colour.
            painter->setPen(selected || !s.Color.isValid() ? plain : s.Color);
            const QFontMetrics fm(font);
            painter->drawText(QRect(x, option.rect.top(), fm.horizontalAdvance(s.Text) + 1, option.rect.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, s.Text);
            x += fm.horizontalAdvance(s.Text);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The same walk as paint, so that the width holds columns, pictures and bold text.
        const int columnWidth = QFontMetrics(option.font).horizontalAdvance(QStringLiteral("superglobal ")) + cImageSize;
        int x = 2;
        for (const TFormattedSegment &s : ParseFormattedItem(index.data(cDisplayRole).toString())) {
            x = qMax(x, 2 + s.Column * columnWidth);
            if (s.Image >= 0) {
                x += cImageSize;
                continue;
            }
            QFont font = option.font;
            font.setBold(s.Bold);
            x += QFontMetrics(font).horizontalAdvance(s.Text);
        }
        // The height fits whichever is taller, the font or a picture, plus 2 px.
        return QSize(x + 4, qMax(QFontMetrics(option.font).height(), cImageSize) + 2);
    }
};

} // namespace

// A backslash counts as a tag only when a known tag name and '{' follow it and a '}' comes later.
// Otherwise it stays literal text. For example, "a\color{red}b" gives "a" and then "b" in red.
QVector<TFormattedSegment> ParseFormattedItem(const QString &display)
{
    QVector<TFormattedSegment> segments;
    TFormattedSegment current;
    // Each tag ends the current run, so every segment has a single formatting. Empty runs are
    // dropped.
    auto flush = [&] {
        if (!current.Text.isEmpty())
            segments.append(current);
        current.Text.clear();
    };
    int i = 0;
    while (i < display.size()) {
        if (display.at(i) == QLatin1Char('\\')) {
            static const QStringList tags = {QStringLiteral("image"), QStringLiteral("color"),
                                             QStringLiteral("style"), QStringLiteral("column")};
            bool matched = false;
            for (const QString &tag : tags) {
                if (QStringView(display).mid(i + 1).startsWith(tag + QLatin1Char('{'))) {
                    const int open = i + 1 + int(tag.size());
                    const int close = int(display.indexOf(QLatin1Char('}'), open));
                    // Without a closing brace no tag matches, and the backslash is added as
                    // ordinary text.
                    if (close < 0)
                        break;
                    const QString arg = display.mid(open + 1, close - open - 1);
                    flush();
                    if (tag == QLatin1String("image")) {
                        // The picture takes the current colour, bold and column. Its Text is
                        // empty, because flush has just cleared it.
                        TFormattedSegment image = current;
                        image.Image = arg.toInt();
                        segments.append(image);
                    } else if (tag == QLatin1String("color")) {
                        current.Color = colorFromTag(arg);
                    } else if (tag == QLatin1String("style")) {
                        if (arg.contains(QLatin1String("+B")))
                            current.Bold = true;
                        // When the argument holds both "+B" and "-B", "-B" wins because it is
                        // checked last.
                        if (arg.contains(QLatin1String("-B")))
                            current.Bold = false;
                    } else {
                        // The argument of column is ignored. Each tag moves the following text one
                        // column to the right.
                        ++current.Column;
                    }
                    i = close + 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        current.Text += display.at(i);
        ++i;
    }
    flush();
    return segments;
}

QString PlainTextOfFormatted(const QString &display)
{
    QString text;
    for (const TFormattedSegment &s : ParseFormattedItem(display))
        text += s.Text;
    return text;
}

// Tags are skipped, so their braces and letters count neither as text nor as separators. Each
// comma or blank starts a new piece, so ", " yields an empty piece. In "f(a, b)", piece 0 is
// "f(a", piece 1 is empty and piece 2 is "b)" with highlight [5, 7).
void ParameterHintText(const QString &item, int piece, QString &plain, int &highlightStart, int &highlightEnd)
{
    plain.clear();
    highlightStart = highlightEnd = -1;
    int current = 0;
    int i = 0;
    while (i < item.size()) {
        const QChar c = item.at(i);
        if (c == QLatin1Char('\\')) {
            const int open = int(item.indexOf(QLatin1Char('{'), i));
            const int close = open < 0 ? -1 : int(item.indexOf(QLatin1Char('}'), open));
            const QStringView name = QStringView(item).mid(i + 1, open - i - 1);
            if (close > 0 && (name == u"image" || name == u"color" || name == u"style" || name == u"column")) {
                i = close + 1;
                continue;
            }
        }
        if (c == QLatin1Char(',') || c == QLatin1Char(' ')) {
            ++current;
            plain += c;
            ++i;
            continue;
        }
        if (current == piece) {
            if (highlightStart < 0)
                highlightStart = int(plain.size());
            highlightEnd = int(plain.size()) + 1;
        }
        plain += c;
        ++i;
    }
}

// Each call paints a fresh 16 px pixmap. An index outside the table yields a transparent one.
QPixmap CompletionImage(int index)
{
    static const struct { QColor color; char letter; } looks[] = {
        {QColor(0x20, 0x60, 0xC0), 'f'}, {QColor(0x80, 0x80, 0x80), ' '}, {QColor(0x00, 0x80, 0x00), 'e'},
        {QColor(0x80, 0x00, 0x80), 'p'}, {QColor(0xC0, 0x60, 0x00), 'v'}, {QColor(0x80, 0x40, 0x00), 'a'},
        {QColor(0x80, 0x80, 0x80), ' '}, {QColor(0xC0, 0x00, 0x40), 'c'}, {QColor(0x00, 0x60, 0x80), 'v'},
    };
    QPixmap pixmap(cImageSize, cImageSize);
    pixmap.fill(Qt::transparent);
    if (index < 0 || index >= int(std::size(looks)))
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(looks[index].color);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, cImageSize - 2, cImageSize - 2), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QLatin1Char(looks[index].letter)));
    return pixmap;
}

// The tool-tip window, showing without activation and NoFocus on the frame and the list keep the
// keyboard with the editor while the popup is visible.
TCompletionPopup::TCompletionPopup(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_list(new QListWidget(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setFocusPolicy(Qt::NoFocus);
    // The delegate is parented to the list and is deleted with it.
    m_list->setItemDelegate(new TFormattedDelegate(m_list));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(12);
    m_list->setFont(font);
    resize(300, 180);
}

void TCompletionPopup::SetItems(const QStringList &display, const QStringList &insert, bool caseSensitive)
{
    // Display and insert texts are paired by index. A missing display text reads as empty through
    // value().
    m_list->clear(); // a new list starts at its first item
    m_display = display;
    m_insert = insert;
    m_caseSensitive = caseSensitive;
}

int TCompletionPopup::Filter(const QString &prefix)
{
    // The selection is read before clear(), which deletes the current item.
    const QString selected = CurrentInsertText();
    m_list->clear();
    QListWidgetItem *keep = nullptr;
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < m_insert.size(); ++i) {
        if (!m_insert.at(i).startsWith(prefix, cs))
            continue;
        auto *item = new QListWidgetItem(m_list);
        item->setData(cDisplayRole, m_display.value(i));
        item->setData(cInsertRole, m_insert.at(i));
        item->setData(Qt::AccessibleTextRole, PlainTextOfFormatted(m_display.value(i)));
        // With duplicate insert texts, the first matching row becomes the kept selection.
        if (!keep && !selected.isEmpty() && m_insert.at(i) == selected)
            keep = item;
    }
    if (m_list->count() > 0) {
        if (keep)
            m_list->setCurrentItem(keep);
        else
            m_list->setCurrentRow(0);
        m_list->scrollToItem(m_list->currentItem());
        // Wide enough for the longest visible entry (within reason), so that parameter lists
        // are not cut off behind a horizontal scroll bar.
        const int wanted = m_list->sizeHintForColumn(0) + m_list->verticalScrollBar()->sizeHint().width() + 2 * frameWidth() + 8;
        resize(qBound(300, wanted, 640), height());
    }
    return m_list->count();
}

int TCompletionPopup::Count() const { return m_list->count(); }

QStringList TCompletionPopup::VisibleInsertTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->data(cInsertRole).toString();
    return texts;
}

QStringList TCompletionPopup::VisibleDisplayTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->data(cDisplayRole).toString();
    return texts;
}

QString TCompletionPopup::CurrentInsertText() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(cInsertRole).toString() : QString();
}

void TCompletionPopup::MoveSelection(int delta)
{
    if (m_list->count() == 0)
        return;
    // The 64-bit sum keeps large deltas, such as a jump to the end, from overflowing. With no
    // current row (-1), a delta of 1 gives row 0.
    const qint64 row = qint64(m_list->currentRow()) + delta;
    m_list->setCurrentRow(int(qBound(qint64(0), row, qint64(m_list->count() - 1))));
}

int TCompletionPopup::PageRows() const
{
    // The first row's height stands for every row. A 180 px viewport with 18 px rows gives 10. An
    // empty list or a zero row height gives 1.
    const int row = m_list->count() > 0 ? m_list->sizeHintForRow(0) : 0;
    return row > 0 ? qMax(1, m_list->viewport()->height() / row) : 1;
}
