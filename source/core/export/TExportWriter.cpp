/*
 * Turns a TExportDocument of styled runs into a complete HTML, RTF or TeX file. Each writer first
 * walks the styles the runs use, in ascending number, to emit one definition per style: a CSS
 * class, RTF colour-table entries with their control words, or xcolor colours. It then merges
 * adjacent runs of the same style and writes each run with its format's escaping. In RTF and TeX
 * the text passes through splitLines, so CR LF, CR and LF each make one line end, while HTML keeps
 * the break characters inside its pre element. The writers hold no state and only read the
 * document.
 */
#include "export/TExportWriter.h"

#include <QMap>
#include <QSet>

namespace {

QString hexColor(uint32_t rgb)
{
    // Masks off the top byte and pads to six upper-case hex digits. 0x12A0B0 gives "#12A0B0", and
    // 0xFF00000F gives "#00000F".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

TExportStyle styleOf(const TExportDocument &doc, int style)
{
    // A style number missing from the table gets the defaults: black text, no background, neither
    // bold nor italic.
    return doc.Styles.value(style, TExportStyle());
}

// The styles the runs really use, in ascending order, so the output does not depend on hashing.
QList<int> usedStyles(const TExportDocument &doc)
{
    QSet<int> set;
    for (const TStyledRun &run : doc.Runs)
        set.insert(run.Style);
    QList<int> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Calls lineBreak for every CR LF, CR or LF and text for the pieces between them.
template <typename TextFn, typename BreakFn>
void splitLines(const QString &text, TextFn textFn, BreakFn breakFn)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // Adjacent breaks produce no empty piece, so textFn is only called for text that has
        // characters.
        if (i > start)
            textFn(text.mid(start, i - start));
        // A CR followed directly by an LF is consumed as one break. CR CR or LF CR still give two
        // breaks, so "a\r\nb" gives a piece, one break, then another piece.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        breakFn();
        start = i + 1;
    }
    if (start < text.size())
        textFn(text.mid(start));
}

} // namespace

QByteArray TExportWriter::Write(TExportFormat format, const TExportDocument &doc)
{
    // Html leaves the switch, and the HTML writer after it is also what any other value gets, so
    // every path returns.
    switch (format) {
    case TExportFormat::Rtf:
        return WriteRtf(doc);
    case TExportFormat::Tex:
        return WriteTex(doc);
    case TExportFormat::Html:
        break;
    }
    return WriteHtml(doc);
}

QString TExportWriter::Extension(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Rtf:
        return QStringLiteral(".rtf");
    case TExportFormat::Tex:
        return QStringLiteral(".tex");
    case TExportFormat::Html:
        break;
    }
    return QStringLiteral(".html");
}

QList<TStyledRun> TExportWriter::MergeRuns(const QList<TStyledRun> &runs)
{
    QList<TStyledRun> merged;
    for (const TStyledRun &run : runs) {
        // Empty runs are dropped before the style test, so runs of style 1 "a", style 2 "", style
        // 1 "b" merge into one style-1 run "ab".
        if (run.Text.isEmpty())
            continue;
        if (!merged.isEmpty() && merged.last().Style == run.Style)
            merged.last().Text += run.Text;
        else
            merged.append(run);
    }
    return merged;
}

// ---- HTML

QString TExportWriter::EscapeHtml(const QString &text)
{
    QString out;
    // Adds an eighth more room for the longer entities.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray TExportWriter::WriteHtml(const TExportDocument &doc)
{
    QString out;
    out += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out += EscapeHtml(doc.Title);
    out += QLatin1String("</title>\n<style>\npre { font-family: '") + EscapeHtml(doc.FontFamily)
           + QLatin1String("', monospace; font-size: ") + QString::number(doc.FontPixels)
           + QLatin1String("px; color: #000000; }\n");
    // Only styles that occur in the runs get a class, named "s" plus the style number, so the CSS
    // stays small.
    for (int style : usedStyles(doc)) {
        const TExportStyle s = styleOf(doc, style);
        out += QStringLiteral(".s%1 { color: %2;").arg(style).arg(hexColor(s.Foreground));
        if (s.HasBackground)
            out += QStringLiteral(" background-color: %1;").arg(hexColor(s.Background));
        if (s.Bold)
            out += QLatin1String(" font-weight: bold;");
        if (s.Italic)
            out += QLatin1String(" font-style: italic;");
        out += QLatin1String(" }\n");
    }
    out += QLatin1String("</style>\n</head>\n<body>\n<pre>");
    // One span per merged run. Line breaks stay as raw characters, and the pre element shows them
    // as they are.
    for (const TStyledRun &run : MergeRuns(doc.Runs))
        out += QStringLiteral("<span class=\"s%1\">").arg(run.Style) + EscapeHtml(run.Text) + QLatin1String("</span>");
    out += QLatin1String("</pre>\n</body>\n</html>\n");
    return out.toUtf8();
}

// ---- RTF

QString TExportWriter::EscapeRtf(const QString &text)
{
    QString out;
    auto plain = [&out](const QString &piece) {
        for (const QChar c : piece) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += QLatin1Char('\\');
                out += c;
            } else if (u == '\t') {
                out += QLatin1String("\\tab ");
            } else if (u < 0x20 || u > 0x7E) {
                // One UTF-16 unit each (a surrogate pair gives two); the value is signed 16-bit.
                out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            } else {
                out += c;
            }
        }
    };
    // Each break becomes \par. The newline after it only splits the output for reading, because
    // RTF readers ignore raw line ends.
    splitLines(text, plain, [&out] { out += QLatin1String("\\par\n"); });
    return out;
}

QByteArray TExportWriter::WriteRtf(const TExportDocument &doc)
{
    // Colour table: index 0 is the automatic colour, then every colour a used style needs.
    QList<uint32_t> colors;
    // The index is 1-based because entry 0 is the automatic colour. A colour used twice, as a
    // foreground or a background, shares one entry. Foregrounds 0x000000 and 0xFF0000 give \cf1
    // and \cf2.
    auto colorIndex = [&colors](uint32_t rgb) {
        const qsizetype i = colors.indexOf(rgb & 0xFFFFFF);
        if (i >= 0)
            return int(i) + 1;
        colors.append(rgb & 0xFFFFFF);
        return int(colors.size());
    };
    QMap<int, QString> codes;
    for (int style : usedStyles(doc)) {
        const TExportStyle s = styleOf(doc, style);
        QString code = QStringLiteral("\\cf%1").arg(colorIndex(s.Foreground));
        if (s.HasBackground)
            code += QStringLiteral("\\highlight%1\\cb%1").arg(colorIndex(s.Background));
        if (s.Bold)
            code += QLatin1String("\\b");
        if (s.Italic)
            code += QLatin1String("\\i");
        codes.insert(style, code);
    }

    QString out;
    out += QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl{\\f0\\fmodern\\fcharset0 ");
    out += EscapeRtf(doc.FontFamily) + QLatin1String(";}}\n{\\colortbl;");
    // The entries are written in the order colorIndex appended them, which matches the numbers in
    // the codes built above. The ";" just before them is entry 0.
    for (uint32_t c : colors)
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg((c >> 16) & 0xFF).arg((c >> 8) & 0xFF).arg(c & 0xFF);
    out += QLatin1String("}\n{\\info{\\title ") + EscapeRtf(doc.Title) + QLatin1String("}}\n");
    // Font size in half points; 13 pixels at 96 dpi are about 10 points.
    const int halfPoints = qMax(2, (doc.FontPixels * 72 * 2 + 48) / 96);
    // With 13 pixels: (13 × 144 + 48) / 96 = 1920 / 96 = 20 half points. The +48 rounds to the
    // nearest value, and qMax keeps the size at least one point.
    out += QStringLiteral("\\f0\\fs%1\n").arg(halfPoints);
    for (const TStyledRun &run : MergeRuns(doc.Runs))
        out += QLatin1Char('{') + codes.value(run.Style) + QLatin1Char(' ') + EscapeRtf(run.Text) + QLatin1Char('}');
    out += QLatin1String("\n}\n");
    return out.toLatin1(); // only ASCII is left after escaping
}

// ---- TeX

QString TExportWriter::EscapeTex(const QString &text)
{
    QString out;
    auto plain = [&out](const QString &piece) {
        for (const QChar c : piece) {
            // Characters special to TeX become escaped forms or text commands. The symbol commands
            // rely on the fontenc and textcomp packages that WriteTex loads.
            switch (c.unicode()) {
            case '\\': out += QLatin1String("\\textbackslash{}"); break;
            case '{': out += QLatin1String("\\{"); break;
            case '}': out += QLatin1String("\\}"); break;
            case '$': out += QLatin1String("\\$"); break;
            case '&': out += QLatin1String("\\&"); break;
            case '#': out += QLatin1String("\\#"); break;
            case '%': out += QLatin1String("\\%"); break;
            case '_': out += QLatin1String("\\_"); break;
            case '^': out += QLatin1String("\\textasciicircum{}"); break;
            case '~': out += QLatin1String("\\textasciitilde{}"); break;
            case '<': out += QLatin1String("\\textless{}"); break;
            case '>': out += QLatin1String("\\textgreater{}"); break;
            case '|': out += QLatin1String("\\textbar{}"); break;
            case '"': out += QLatin1String("\\textquotedbl{}"); break;
            case '\'': out += QLatin1String("\\textquotesingle{}"); break;
            case '`': out += QLatin1String("\\textasciigrave{}"); break;
            case '-': out += QLatin1String("-{}"); break; // no ligatures "--" or "---"
            case ' ': out += QLatin1String("\\ "); break;  // spaces must not collapse
            case '\t': out += QLatin1String("\\exporttab{}"); break;
            default: out += c;
            }
        }
    };
    // The empty \mbox gives the forced line end something to end, so an empty line or a leading
    // break does not stop LaTeX with an error.
    splitLines(text, plain, [&out] { out += QLatin1String("\\mbox{}\\\\\n"); });
    return out;
}

QByteArray TExportWriter::WriteTex(const TExportDocument &doc)
{
    QString out;
    // \exporttab is eight escaped spaces, so a tab always takes eight columns in the typewriter
    // font, wherever it stands on the line.
    out += QLatin1String("\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage[utf8]{inputenc}\n"
                         "\\usepackage{textcomp}\n\\usepackage[table]{xcolor}\n"
                         "\\newcommand{\\exporttab}{\\ \\ \\ \\ \\ \\ \\ \\ }\n");
    for (int style : usedStyles(doc)) {
        const TExportStyle s = styleOf(doc, style);
        // hexColor without its "#" gives the six digits the xcolor HTML model takes. Foreground
        // colours are named fgN and background colours bgN.
        out += QStringLiteral("\\definecolor{fg%1}{HTML}{%2}\n").arg(style).arg(hexColor(s.Foreground).mid(1));
        if (s.HasBackground)
            out += QStringLiteral("\\definecolor{bg%1}{HTML}{%2}\n").arg(style).arg(hexColor(s.Background).mid(1));
    }
    out += QLatin1String("\\title{") + EscapeTex(doc.Title) + QLatin1String("}\n");
    out += QLatin1String("\\begin{document}\n{\\ttfamily\\noindent\n");
    // Each run is split before escaping, so EscapeTex gets no line breaks here, and every piece of
    // a line is wrapped in its own complete groups.
    for (const TStyledRun &run : MergeRuns(doc.Runs)) {
        const TExportStyle s = styleOf(doc, run.Style);
        QString open = QStringLiteral("\\textcolor{fg%1}{").arg(run.Style);
        QString close = QStringLiteral("}");
        if (s.Bold) {
            open += QLatin1String("\\textbf{");
            close += QLatin1Char('}');
        }
        if (s.Italic) {
            open += QLatin1String("\\textit{");
            close += QLatin1Char('}');
        }
        if (s.HasBackground) {
            // The groups nest as \colorbox{bgN}{\textcolor{fgN}{\textbf{\textit{...}}}}, and close
            // holds one brace for each group opened, so every piece stays balanced.
            open = QStringLiteral("\\colorbox{bg%1}{").arg(run.Style) + open;
            close += QLatin1Char('}');
        }
        // Line ends close the groups: a forced line end inside a box would not break the line.
        splitLines(run.Text, [&](const QString &piece) { out += open + EscapeTex(piece) + close; },
                   [&out] { out += QLatin1String("\\mbox{}\\\\\n"); });
    }
    out += QLatin1String("\n}\n\\end{document}\n");
    return out.toUtf8();
}
