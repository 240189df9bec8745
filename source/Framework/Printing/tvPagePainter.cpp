/*
 * Splits a Scintilla editor's text into pages and paints them, with optional header and footer
 * bands, on any paged device. Layout must run first: it measures the device, the band height and
 * the line number width. It then calls SCI_FORMATRANGE without drawing until the text is used up,
 * recording the start position of each page. PaintPage draws the bands and then the text from the
 * start recorded for that page. During both passes a TPrintState sets the editor's print colour,
 * wrapping and number margin, and restores them when it goes out of scope. Print runs a whole job
 * on a device, and CountPages runs Layout alone against a PDF that is thrown away.
 */
#include "Printing/tvPagePainter.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <utility>

namespace {

// Between the line numbers and the text the editor leaves three blanks when it prints.
const QString cNumberTemplate = QStringLiteral("99999   ");
constexpr double cBandPadding = 0.5; // millimetres inside a header or footer box
constexpr double cTextIndent = 2.0;  // millimetres from the band's ends to its texts
constexpr double cBandGap = 1.0;     // millimetres between a band and the text

// TColor is split into its red, green and blue parts; the alpha is always opaque.
QColor toColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

// The font of one of the editor's styles.
QFont styleFont(QsciScintilla *editor, int style)
{
    // The buffer has room for a 255-byte name plus its NUL, and the name is read up to that NUL.
    QByteArray name(256, '\0');
    editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, name.data());
    QFont font(QString::fromUtf8(name.constData()));
    // Sizes come in hundredths of a point, so 1050 gives 10.5 pt; zero keeps the font's default
    // size.
    const long size = editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, style);
    if (size > 0)
        font.setPointSizeF(size / 100.0);
    font.setBold(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style) != 0);
    font.setItalic(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0);
    return font;
}

// The editor state printing needs - colour mode, wrapping, a number margin or none - for the
// length of one call, put back afterwards.
class TPrintState
{
public:
    TPrintState(QsciScintilla *editor, const TPrintSettings &settings) : m_editor(editor)
    {
        // Margin 0's type and width are saved first because the code below may change both.
        m_type = editor->marginType(0);
        m_width = editor->marginWidth(0);
        // Number margins 1 to 4 that are showing are collapsed for printing, so that only margin 0
        // can carry numbers; their widths are kept for the destructor.
        for (int margin = 1; margin < 5; ++margin)
            if (editor->marginType(margin) == QsciScintilla::NumberMargin && editor->marginWidth(margin) > 0) {
                m_hidden << std::pair(margin, editor->marginWidth(margin));
                editor->setMarginWidth(margin, 0);
            }
        if (settings.WithLineNumbers) {
            editor->setMarginType(0, QsciScintilla::NumberMargin);
            // A margin that was hidden gets a width fitting "00000".
            if (m_width == 0)
                editor->setMarginWidth(0, QStringLiteral("00000"));
        } else {
            editor->setMarginWidth(0, 0);
        }
        // Colour is printed only when both syntax highlighting and colour are on; otherwise the
        // editor prints black on white.
        const int colours = settings.WithSyntax && settings.Colored ? QsciScintillaBase::SC_PRINT_COLOURONWHITE
                                                                    : QsciScintillaBase::SC_PRINT_BLACKONWHITE;
        editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE, colours);
        editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTWRAPMODE,
                              settings.WordWrapped ? QsciScintillaBase::SC_WRAP_WORD : QsciScintillaBase::SC_WRAP_NONE);
        // Zero magnification prints at the editor's normal size.
        editor->SendScintilla(QsciScintillaBase::SCI_SETPRINTMAGNIFICATION, 0);
    }
    // Restoring in the destructor limits the print settings to the scope of one Layout or
    // PaintPage call.
    ~TPrintState()
    {
        m_editor->setMarginType(0, m_type);
        m_editor->setMarginWidth(0, m_width);
        for (const auto &[margin, width] : m_hidden)
            m_editor->setMarginWidth(margin, width);
    }
    TPrintState(const TPrintState &) = delete;
    TPrintState &operator=(const TPrintState &) = delete;

private:
    QsciScintilla *m_editor;
    QsciScintilla::MarginType m_type;
    int m_width;
    QList<std::pair<int, int>> m_hidden;
};

} // namespace

TPagePainter::TPagePainter(QsciScintilla *editor, const TPrintSettings &settings, const QString &title,
                           const QDateTime &now)
    : m_editor(editor)
    , m_settings(settings)
    , m_title(title)
    , m_now(now)
    , m_header(THeaderFooter::Parse(settings.HeaderString))
    , m_footer(THeaderFooter::Parse(settings.FooterString))
{
    // Header and footer are written in the editor's font.
    m_bandFont = editor && editor->lexer() ? editor->lexer()->defaultFont() : editor ? editor->font() : QFont();
    // Line numbers are measured in the editor's own line number style.
    m_numberFont = editor ? styleFont(editor, QsciScintillaBase::STYLE_LINENUMBER) : QFont();
}

// The factors are those of MillimetresPerUnit: 2 inch gives 50.8 mm and 1.5 cm gives 15 mm.
double TPagePainter::Millimetres(double value) const
{
    switch (m_settings.MarginUnits) {
    case 1:
        return value * 10.0;
    case 2:
        return value * 25.4;
    default:
        return value;
    }
}

// At 300 dpi, 25.4 mm gives 300 px; vertical lengths use the y resolution because the two can
// differ.
double TPagePainter::Pixels(double millimetres, bool vertical) const
{
    return millimetres * (vertical ? m_dpiY : m_dpiX) / 25.4;
}

// The header band hangs from the header margin and takes the text area's left edge and width, so
// it follows mirroring.
QRectF TPagePainter::HeaderRect(int page) const
{
    if (m_header.isEmpty())
        return {};
    const QRectF text = TextRect(page);
    const double top = Pixels(Millimetres(m_settings.MarginHeader), true);
    return QRectF(text.left(), top, text.width(), m_bandHeight);
}

QRectF TPagePainter::FooterRect(int page) const
{
    if (m_footer.isEmpty())
        return {};
    const QRectF text = TextRect(page);
    // The footer band ends at the footer margin, measured up from the bottom of the paper.
    const double bottom = m_paper.height() - Pixels(Millimetres(m_settings.MarginFooter), true);
    return QRectF(text.left(), bottom - m_bandHeight, text.width(), m_bandHeight);
}

QRectF TPagePainter::TextRect(int page) const
{
    // The gutter widens the left margin; on pages where Mirrored holds, the two side margins swap.
    double left = Millimetres(m_settings.MarginLeft + m_settings.MarginGutter);
    double right = Millimetres(m_settings.MarginRight);
    if (Mirrored(page))
        std::swap(left, right); // the gutter goes to the inner side
    double top = Pixels(Millimetres(m_settings.MarginTop), true);
    double bottom = m_paper.height() - Pixels(Millimetres(m_settings.MarginBottom), true);
    // A header or footer that reaches into the text area pushes the text away.
    if (!m_header.isEmpty())
        top = qMax(top, Pixels(Millimetres(m_settings.MarginHeader), true) + m_bandHeight + Pixels(cBandGap, true));
    if (!m_footer.isEmpty())
        bottom = qMin(bottom, m_paper.height() - Pixels(Millimetres(m_settings.MarginFooter), true) - m_bandHeight
                                  - Pixels(cBandGap, true));
    // For example, left 20 mm plus gutter 5 mm at 300 dpi puts x at about 295 px; width and height
    // never fall below 1 px, even when the margins add up to more than the paper.
    const double x = Pixels(left);
    return QRectF(x, top, qMax(1.0, m_paper.width() - Pixels(right) - x), qMax(1.0, bottom - top));
}

QRectF TPagePainter::NumberRect(int page) const
{
    if (!m_settings.WithLineNumbers)
        return {};
    const QRectF text = TextRect(page);
    // With NumbersInMargin set, the number column stands left of the text edge; otherwise it
    // starts at the text edge.
    const double left = m_settings.NumbersInMargin ? text.left() - m_numberWidth : text.left();
    return QRectF(left, text.top(), m_numberWidth, text.height());
}

long TPagePainter::FormatRange(QPainter &painter, bool draw, int page, long start) const
{
    QRectF area = TextRect(page);
    // The area is widened to the left so that Scintilla's number margin falls into the page margin
    // and the text keeps its own left edge.
    if (m_settings.WithLineNumbers && m_settings.NumbersInMargin)
        area.setLeft(area.left() - m_numberWidth); // the numbers stand left of the text area
    painter.save();
    // With draw 0, Scintilla only measures; either way it returns the position of the first
    // character that did not fit on the page.
    const long next = m_editor->SendScintilla(QsciScintillaBase::SCI_FORMATRANGE, draw ? 1 : 0, &painter,
                                              area.toRect(), start, m_end);
    painter.restore();
    return next;
}

int TPagePainter::Layout(QPainter &painter)
{
    QPaintDevice *device = painter.device();
    // Page 1 always starts at position 0, even when there is no device or editor.
    m_pageStarts = {0};
    if (!device || !m_editor)
        return PageCount();
    m_paper = QSizeF(device->width(), device->height());
    m_dpiX = device->logicalDpiX();
    m_dpiY = device->logicalDpiY();
    // The band is one line of the band font plus the padding above and below.
    m_bandHeight = QFontMetricsF(m_bandFont, device).height() + 2 * Pixels(cBandPadding, true);
    m_numberWidth = m_settings.WithLineNumbers ? QFontMetricsF(m_numberFont, device).horizontalAdvance(cNumberTemplate)
                                               : 0.0;
    m_end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // One state covers the whole loop, so every page is measured with the same print settings.
    TPrintState state(m_editor, m_settings);
    long position = 0;
    while (position < m_end) {
        const long next = FormatRange(painter, false, PageCount(), position);
        // The loop stops when a pass makes no progress, which prevents an endless loop, or when
        // the rest of the text fits on the current page.
        if (next <= position || next >= m_end)
            break;
        position = next;
        m_pageStarts << position;
    }
    return PageCount();
}

void TPagePainter::PaintBand(QPainter &painter, const QRectF &band, const QList<THeaderFooterItem> &items, int page,
                             bool mirrorPosition, bool line, bool box, bool shadow, TColor lineColor,
                             TColor shadowColor, bool lineBelow) const
{
    painter.save();
    if (shadow)
        painter.fillRect(band, toColor(shadowColor));
    QPen pen(toColor(lineColor));
    pen.setWidthF(Pixels(0.2));
    painter.setPen(pen);
    if (box)
        painter.drawRect(band);
    else if (line)
        painter.drawLine(QLineF(band.left(), lineBelow ? band.bottom() : band.top(), band.right(),
                                lineBelow ? band.bottom() : band.top()));
    painter.setPen(Qt::black);
    painter.setFont(m_bandFont);
    const THeaderFooterContext context{m_title, page, PageCount(), m_now};
    const double indent = Pixels(cTextIndent);
    const QRectF inner = band.adjusted(indent, 0, -indent, 0);
    // With mirroring, even pages swap left and right items; centred items stay.
    const bool swapSides = mirrorPosition && page % 2 == 0;
    for (const THeaderFooterItem &item : items) {
        THeaderFooterItem::Alignment align = item.Align;
        if (swapSides && align != THeaderFooterItem::Center)
            align = align == THeaderFooterItem::Left ? THeaderFooterItem::Right : THeaderFooterItem::Left;
        const Qt::Alignment flags = align == THeaderFooterItem::Center  ? Qt::AlignHCenter
                                    : align == THeaderFooterItem::Right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        // Every item is drawn into the same inner rectangle, centred vertically, so items on
        // different sides share the line.
        painter.drawText(inner, int(flags | Qt::AlignVCenter), THeaderFooter::Expand(item.Text, context));
    }
    painter.restore();
}

void TPagePainter::PaintPage(QPainter &painter, int page)
{
    // Pages are numbered from 1.
    if (page < 1 || page > PageCount() || !m_editor)
        return;
    if (!m_header.isEmpty())
        PaintBand(painter, HeaderRect(page), m_header, page, m_settings.HeaderMirrorPosition, m_settings.HeaderLine,
                  m_settings.HeaderBox, m_settings.HeaderShadow, m_settings.HeaderLineColor,
                  m_settings.HeaderShadedColor, true);
    if (!m_footer.isEmpty())
        PaintBand(painter, FooterRect(page), m_footer, page, m_settings.FooterMirrorPosition, m_settings.FooterLine,
                  m_settings.FooterBox, m_settings.FooterShadow, m_settings.FooterLineColor,
                  m_settings.FooterShadedColor, false);
    const long start = m_pageStarts.at(page - 1);
    // The start is checked against the end because a page can exist with no text left to draw.
    if (start < m_end) {
        TPrintState state(m_editor, m_settings);
        FormatRange(painter, true, page, start);
    }
}

namespace {

// Full-page coordinates: the painter's origin is the paper's corner and the margins are ours.
void useFullPage(QPagedPaintDevice &device)
{
    // A QPrinter is switched to full-page mode; any other device gets zero margins, so the origin
    // is the paper's corner.
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setFullPage(true);
    else
        device.setPageMargins(QMarginsF(0, 0, 0, 0));
}

} // namespace

int TPagePainter::Print(QsciScintilla *editor, QPagedPaintDevice &device, const TPrintSettings &settings,
                        const QString &title, int fromPage, int toPage)
{
    if (!editor)
        return 0;
    useFullPage(device);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    TPagePainter pages(editor, settings, title);
    const int count = pages.Layout(painter);
    // A start of 0 or less means page 1, and an end of 0 or less means the last page; from 0 to 9
    // on 5 pages prints 1 to 5.
    const int first = qMax(1, fromPage);
    const int last = toPage > 0 ? qMin(toPage, count) : count;
    for (int page = first; page <= last; ++page) {
        // The device begins on a page of its own, so a new page is started only between pages.
        if (page > first)
            device.newPage();
        pages.PaintPage(painter, page);
    }
    painter.end();
    // The total page count is returned, not the number of pages printed.
    return count;
}

int TPagePainter::CountPages(QsciScintilla *editor, const QPageLayout &layout, int resolution,
                             const TPrintSettings &settings, const QString &title)
{
    if (!editor)
        return 0;
    // Paged on a PDF that is never kept: a printer would put out a blank sheet.
    QBuffer sink;
    // The PDF bytes collect in memory and are discarded with the buffer.
    sink.open(QIODevice::WriteOnly);
    QPdfWriter measure(&sink);
    measure.setResolution(resolution);
    measure.setPageLayout(layout);
    useFullPage(measure);
    QPainter painter;
    if (!painter.begin(&measure))
        return 0;
    TPagePainter pages(editor, settings, title);
    const int count = pages.Layout(painter);
    painter.end();
    return count;
}
