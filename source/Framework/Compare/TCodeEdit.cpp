/*
 * A plain-text edit whose text blocks can each carry a TLineObj with a background colour, a line
 * number and a modified flag, which the painting code and the gutter read. AssignLines and SetRows
 * load text with m_loading set, so onContentsChange ignores the load; they then attach fresh
 * objects and clear the document's modified state. User edits made after a load mark the touched
 * blocks modified and emit LinesChanged. A child gutter widget fills the left viewport margin, is
 * sized from the line count or from a fixed width, and scrolls with the view. Drags of local files
 * are accepted and reported through FileDropped.
 */
#include "TCodeEdit.h"

#include <QDragEnterEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

namespace {

QColor toQColor(TColor c)
{
    // The colour is first resolved to RGB, so system colour values also convert.
    c = ColorToRGB(c);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

int digitsOf(int n)
{
    // Counts decimal digits: 0 gives 1, 999 gives 3 and 1000 gives 4.
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

constexpr TColor cGutterFocused = 0xAAEEEE;
constexpr TColor cGutterUnfocused = 0xD0D0D0;
// Pixels kept free between the numbers and the gutter's right edge, where the border lines are
// drawn.
constexpr int cNumberInset = 4;

} // namespace

class TCodeEdit::TGutter : public QWidget
{
public:
    explicit TGutter(TCodeEdit *edit) : QWidget(edit), m_edit(edit) {}

protected:
    // Painting is handed to the edit, which knows the block geometry and the line objects.
    void paintEvent(QPaintEvent *event) override { m_edit->paintGutter(event); }
    void mousePressEvent(QMouseEvent *) override {} // the gutter ignores clicks

private:
    TCodeEdit *m_edit;
};

TCodeEdit::TCodeEdit(QWidget *parent)
    : QPlainTextEdit(parent), m_gutter(new TGutter(this)), m_color(ColorToRGB(SystemColor(scWindow)))
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // When Courier New does not resolve to a fixed-pitch font, the system's fixed font is used
    // instead.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    SetEditorFont(font);
    SetColor(m_color);

    connect(document(), &QTextDocument::contentsChange, this, &TCodeEdit::onContentsChange);
    // A change in block count can add or remove a digit, so the gutter width is recomputed.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateGutterWidth(); });
    // When the view scrolls, the gutter is scrolled by the same amount; otherwise only the
    // matching strip of the gutter is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TCodeEdit::Scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TCodeEdit::Scrolled);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TCodeEdit::CaretPtChange);
    updateGutterWidth();
}

TCodeEdit::~TCodeEdit() = default;

void TCodeEdit::SetColor(TColor color)
{
    color = ColorToRGB(color);
    const TColor old = m_color;
    // Only lines that still carry the old default colour follow the new one; for example, a line
    // set to red keeps red after the base changes from white to grey.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (auto *obj = static_cast<TLineObj *>(b.userData()); obj && obj->LineColor == old)
            obj->LineColor = color;
    }
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, toQColor(color));
    setPalette(pal);
    viewport()->update();
}

void TCodeEdit::SetModifiedLineColor(TColor color)
{
    m_modifiedLineColor = ColorToRGB(color);
    viewport()->update();
}

void TCodeEdit::SetAutoLineNum(bool on)
{
    m_autoLineNum = on;
    updateGutterWidth();
}

void TCodeEdit::SetGutterWidth(int width)
{
    // A negative width is clamped to 0. The fixed width is used only while automatic numbering is
    // off.
    m_gutterWidth = std::max(0, width);
    updateGutterWidth();
}

int TCodeEdit::CharWidth() const
{
    return std::max(1, fontMetrics().averageCharWidth());
}

void TCodeEdit::SetEditorFont(const QFont &font)
{
    setFont(font);
    m_gutter->setFont(font);
    // Tab stops are four spaces wide in the edit's font.
    setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    updateGutterWidth();
}

int TCodeEdit::LineCount() const
{
    // An empty control still holds one empty block; it has no lines.
    if (document()->blockCount() == 1 && document()->firstBlock().length() <= 1 && !document()->firstBlock().userData())
        return 0;
    return document()->blockCount();
}

QString TCodeEdit::LineText(int row) const
{
    return document()->findBlockByNumber(row).text();
}

TLineObj *TCodeEdit::GetLineObj(int row)
{
    // Rows outside 0 to LineCount minus 1 give null; on an empty control that is every row.
    if (row < 0 || row >= LineCount())
        return nullptr;
    QTextBlock block = document()->findBlockByNumber(row);
    auto *obj = static_cast<TLineObj *>(block.userData());
    if (!obj) {
        // A row without an object gets one lazily, with the default colour, number 0 and the
        // modified flag set.
        obj = new TLineObj(m_color, 0, true);
        block.setUserData(obj);
    }
    return obj;
}

const TLineObj *TCodeEdit::peek(const QTextBlock &block)
{
    return static_cast<const TLineObj *>(block.userData());
}

TColor TCodeEdit::PaintColorAt(int row) const
{
    const TLineObj *obj = peek(document()->findBlockByNumber(row));
    if (!obj)
        return m_color;
    // The modified colour takes precedence over the line's own colour.
    return obj->Modified ? m_modifiedLineColor : obj->LineColor;
}

void TCodeEdit::loadText(const QString &text)
{
    // The flag keeps onContentsChange from marking every loaded line as modified.
    m_loading = true;
    // setPlainText also drops the undo history: a load is not an undoable edit.
    setPlainText(text);
    m_loading = false;
}

void TCodeEdit::AssignLines(const QList<QByteArray> &utf8Lines)
{
    QString text;
    qsizetype size = 0;
    // The byte count plus one separator per line bounds the UTF-16 length, since each UTF-8 byte
    // yields at most one UTF-16 unit.
    for (const QByteArray &l : utf8Lines)
        size += l.size() + 1;
    text.reserve(size);
    for (qsizetype i = 0; i < utf8Lines.size(); ++i) {
        if (i)
            text.append(QLatin1Char('\n'));
        text.append(QString::fromUtf8(utf8Lines.at(i)));
    }
    loadText(text);
    int n = 0;
    // Blocks are numbered from 1 in order and start unmodified.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        b.setUserData(new TLineObj(m_color, ++n, false));
    // With no lines, the one remaining empty block loses its object so that LineCount gives 0; a
    // list holding one empty line keeps the object and counts as one line.
    if (utf8Lines.isEmpty())
        document()->firstBlock().setUserData(nullptr);
    document()->setModified(false);
    updateGutterWidth();
    viewport()->update();
}

void TCodeEdit::SetRows(const QStringList &texts, const std::vector<TColor> &colors, const std::vector<int> &numbers)
{
    // The three lists must be the same length; the loop also stops at the end of the colours.
    Q_ASSERT(colors.size() == size_t(texts.size()) && numbers.size() == size_t(texts.size()));
    loadText(texts.join(QLatin1Char('\n')));
    size_t i = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && i < colors.size(); b = b.next(), ++i)
        b.setUserData(new TLineObj(ColorToRGB(colors[i]), numbers[i], false));
    if (texts.isEmpty())
        document()->firstBlock().setUserData(nullptr);
    document()->setModified(false);
    updateGutterWidth();
    viewport()->update();
}

void TCodeEdit::ClearLines()
{
    loadText(QString());
    // The remaining empty block is left without an object, so the control counts as empty.
    document()->firstBlock().setUserData(nullptr);
    document()->setModified(false);
    updateGutterWidth();
}

bool TCodeEdit::IsModified() const
{
    return document()->isModified();
}

void TCodeEdit::ClearModified()
{
    // Every line's flag is reset along with the document's, so modified backgrounds disappear.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (auto *obj = static_cast<TLineObj *>(b.userData()))
            obj->Modified = false;
    }
    document()->setModified(false);
    viewport()->update();
}

void TCodeEdit::onContentsChange(int position, int removed, int added)
{
    if (m_loading)
        return;
    Q_UNUSED(removed);
    QTextBlock block = document()->findBlock(position);
    // Every block from the one at position up to the block holding the end of the inserted text is
    // marked; a pure removal marks only the block at position.
    const QTextBlock last = document()->findBlock(position + added);
    while (block.isValid()) {
        auto *obj = static_cast<TLineObj *>(block.userData());
        if (obj)
            obj->Modified = true;
        else
            block.setUserData(new TLineObj(m_color, 0, true));
        if (block == last)
            break;
        block = block.next();
    }
    emit LinesChanged();
}

int TCodeEdit::TopLine() const
{
    return firstVisibleBlock().blockNumber();
}

void TCodeEdit::SetTopLine(int row)
{
    // The vertical scroll bar of a plain-text edit counts in lines, so a row maps directly to a
    // scroll value.
    verticalScrollBar()->setValue(row);
}

int TCodeEdit::VisibleLineCount() const
{
    // Counts only whole lines that fit, and never less than 1.
    return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

int TCodeEdit::CaretY() const
{
    return textCursor().blockNumber();
}

void TCodeEdit::SetCaretXY(int column, int row)
{
    // The row is clamped to the existing blocks and the column to the line's text: a column of 10
    // on "abc" puts the caret after "c".
    const QTextBlock block = document()->findBlockByNumber(std::clamp(row, 0, std::max(0, document()->blockCount() - 1)));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::clamp(column, 0, block.length() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TCodeEdit::SelectRows(int first, int last)
{
    const QTextBlock a = document()->findBlockByNumber(first);
    const QTextBlock b = document()->findBlockByNumber(last);
    if (!a.isValid() || !b.isValid())
        return;
    QTextCursor cursor(a);
    // The selection runs from the start of the first row to the end of the last row's text,
    // leaving out the final line break.
    cursor.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TCodeEdit::updateGutterWidth()
{
    // With automatic numbering the width is one more digit than the line count needs: 1234 lines
    // give 5 character widths, and an empty control counts as one digit.
    const int width = m_autoLineNum ? (digitsOf(std::max(1, LineCount())) + 1) * CharWidth() : m_gutterWidth;
    setViewportMargins(width, 0, 0, 0);
    placeGutter();
    m_gutter->update();
}

void TCodeEdit::placeGutter()
{
    const QRect cr = contentsRect();
    // The gutter fills exactly the left viewport margin set by updateGutterWidth.
    m_gutter->setGeometry(cr.left(), cr.top(), viewportMargins().left(), cr.height());
}

void TCodeEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The gutter is placed after the base class has laid out the new size.
    placeGutter();
}

void TCodeEdit::paintEvent(QPaintEvent *event)
{
    {
        // Line backgrounds first; the text and the selection are drawn over them.
        QPainter painter(viewport());
        const QRect area = event->rect();
        const QPointF offset = contentOffset();
        // Painting stops at the first block below the area to paint. Lines in the base colour are
        // skipped, because the palette's Base already paints that colour.
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            const QRectF r = blockBoundingGeometry(block).translated(offset);
            if (r.top() > area.bottom())
                break;
            const TLineObj *obj = peek(block);
            const TColor color = !obj ? m_color : obj->Modified ? m_modifiedLineColor : obj->LineColor;
            if (color != m_color)
                painter.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), toQColor(color));
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void TCodeEdit::paintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    const int width = m_gutter->width();
    if (width <= 0)
        return;
    // The gutter's colour shows whether the edit has focus, which is why focus changes repaint it.
    painter.fillRect(event->rect(), toQColor(hasFocus() ? cGutterFocused : cGutterUnfocused));
    painter.setPen(Qt::gray);
    painter.drawLine(width - 1, event->rect().top(), width - 1, event->rect().bottom());
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawLine(width - 2, event->rect().top(), width - 2, event->rect().bottom());
    painter.setPen(Qt::black);
    const QPointF offset = contentOffset();
    const int lineHeight = fontMetrics().height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF r = blockBoundingGeometry(block).translated(offset);
        if (r.top() > event->rect().bottom())
            break;
        // Automatic numbering uses the block's position; otherwise the stored LineNumber is drawn,
        // and 0 draws nothing.
        int number = block.blockNumber() + 1;
        if (!m_autoLineNum) {
            const TLineObj *obj = peek(block);
            number = obj ? obj->LineNumber : 0;
        }
        // The line count check keeps "1" from showing on an empty control.
        if (number > 0 && LineCount() > 0)
            painter.drawText(QRect(0, int(r.top()), width - cNumberInset, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(number));
    }
}

void TCodeEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    m_gutter->update();
    // The gutter is repainted before Entered and Exited are emitted, so it shows the new focus
    // colour.
    emit Entered();
}

void TCodeEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_gutter->update();
    emit Exited();
}

static QString firstLocalFile(const QMimeData *mime)
{
    // Gives the first local file among the dragged URLs, cut to 260 characters, or an empty string
    // when there is none.
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile().left(260);
    }
    return {};
}

void TCodeEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that hold a local file are taken here; other drags, such as text, go to the base
    // class.
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void TCodeEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void TCodeEdit::dropEvent(QDropEvent *event)
{
    const QString file = firstLocalFile(event->mimeData());
    if (file.isEmpty()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    // A dropped file is not inserted as text; it is reported through FileDropped.
    event->acceptProposedAction();
    emit FileDropped(file);
}
