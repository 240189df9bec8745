#pragma once

#include "export/THeaderFooter.h"
#include "settings/TPrintSettings.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QRectF>

class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QsciScintilla;

// Lays one editor's highlighted text out on pages and paints them: the page margins (mirrored on
// even pages when asked), the header and footer with their line, box and shadow, the line numbers
// in the text area or in the left margin. Printing, the print preview and the page count of the
// print dialog all go through it, so the preview shows the pages exactly as they print.
// Coordinates are device pixels from the paper's top left corner.
class TPagePainter
{
public:
    TPagePainter(QsciScintilla *editor, const TPrintSettings &settings, const QString &title,
                 const QDateTime &now = QDateTime::currentDateTime());

    // Pages the text on the painter's device; returns the page count (at least 1).
    int Layout(QPainter &painter);
    int PageCount() const { return int(m_pageStarts.size()); }
    // Paints page 1..PageCount() after Layout on the same device.
    void PaintPage(QPainter &painter, int page);

    // Prints pages from..to (0 = from the first, to the last) on a paged device - printer, PDF
    // writer or the preview's printer - in full-page coordinates; returns the page count of the
    // document, 0 when the device could not be painted on.
    static int Print(QsciScintilla *editor, QPagedPaintDevice &device, const TPrintSettings &settings,
                     const QString &title, int fromPage = 0, int toPage = 0);
    // The page count the text takes on paper of this layout at this resolution (dots per inch),
    // without printing anything.
    static int CountPages(QsciScintilla *editor, const QPageLayout &layout, int resolution,
                          const TPrintSettings &settings, const QString &title);

    // Page geometry after Layout, for painting and for checking it.
    QRectF TextRect(int page) const;
    QRectF HeaderRect(int page) const; // empty without header items
    QRectF FooterRect(int page) const;
    // The strip the line numbers are painted in (empty without line numbers).
    QRectF NumberRect(int page) const;

private:
    double Millimetres(double value) const; // a margin value in the settings' unit, as millimetres
    double Pixels(double millimetres, bool vertical = false) const;
    bool Mirrored(int page) const { return m_settings.MarginsMirrored && page % 2 == 0; }
    void PaintBand(QPainter &painter, const QRectF &band, const QList<THeaderFooterItem> &items, int page,
                   bool mirrorPosition, bool line, bool box, bool shadow, TColor lineColor, TColor shadowColor,
                   bool lineBelow) const;
    long FormatRange(QPainter &painter, bool draw, int page, long start) const;

    QsciScintilla *m_editor;
    TPrintSettings m_settings;
    QString m_title;
    QDateTime m_now;
    QList<THeaderFooterItem> m_header;
    QList<THeaderFooterItem> m_footer;
    QFont m_bandFont;
    QFont m_numberFont;

    // Set by Layout
    QSizeF m_paper;
    double m_dpiX = 96.0;
    double m_dpiY = 96.0;
    double m_bandHeight = 0.0;
    double m_numberWidth = 0.0;
    long m_end = 0;
    QList<long> m_pageStarts;
};
