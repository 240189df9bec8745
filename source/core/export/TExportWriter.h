#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// The look of one lexer style as the exporters need it. Colours are 0xRRGGBB.
struct TExportStyle
{
    uint32_t Foreground = 0x000000;
    uint32_t Background = 0xFFFFFF;
    bool HasBackground = false; // false: the page's own background
    bool Bold = false;
    bool Italic = false;
};

// A stretch of text drawn in one style.
struct TStyledRun
{
    int Style = 0;
    QString Text;
};

struct TExportDocument
{
    QString Title = QStringLiteral("Untitled");
    QString FontFamily = QStringLiteral("Courier New");
    int FontPixels = 13;
    QHash<int, TExportStyle> Styles; // a style missing here is drawn black on the page
    QList<TStyledRun> Runs;
};

enum class TExportFormat { Html = 0, Rtf = 1, Tex = 2 };

// Complete documents of the highlighted text. Every character of the runs comes back out of the
// reader of the format unchanged; in RTF and TeX a CR LF, a CR or an LF each end one line.
class TExportWriter
{
public:
    TExportWriter() = delete;

    static QByteArray Write(TExportFormat format, const TExportDocument &doc);
    static QByteArray WriteHtml(const TExportDocument &doc);
    static QByteArray WriteRtf(const TExportDocument &doc);
    static QByteArray WriteTex(const TExportDocument &doc);

    static QString EscapeHtml(const QString &text);
    static QString EscapeRtf(const QString &text); // line breaks become \par
    static QString EscapeTex(const QString &text); // line breaks become forced line ends

    static QString Extension(TExportFormat format); // ".html", ".rtf", ".tex"

    // Adjacent runs of one style merged, empty runs dropped.
    static QList<TStyledRun> MergeRuns(const QList<TStyledRun> &runs);
};
