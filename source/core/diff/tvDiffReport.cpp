/*
 * Builds the plain-text difference report. A fixed header comes first; then each coloured block
 * gets a heading between two rules, followed by its rows as "- " and "+ " lines. Unchanged rows
 * produce no text, but they still raise the line number used in headings.
 */
#include "diff/tvDiffReport.h"

QStringList BuildDiffReport(const TReportHeader &header, const std::vector<TReportRow> &rows)
{
    const QString rule(80, QLatin1Char('='));
    QStringList out;
    out << QStringLiteral("Difference Report - ") + header.Now << rule << QString();
    out << QStringLiteral("File 1: \"") + header.Path1 + QLatin1Char('"')
        << QStringLiteral("        Last modified on ") + header.Time1;
    out << QStringLiteral("File 2: \"") + header.Path2 + QLatin1Char('"')
        << QStringLiteral("        Last modified on ") + header.Time2;
    out << QString();

    int highest = 0;
    // The first row opens a block when it is coloured, as if a plain row stood before it.
    TCompareRowKind previous = rkSame;
    for (const TReportRow &row : rows) {
        // highest is the largest file-1 line number seen so far. Fillers carry 0, so they never
        // lower it.
        highest = std::max(highest, row.LineNumber1);
        if (row.Kind != previous && row.Kind != rkSame) {
            out << rule;
            switch (row.Kind) {
            // The first row of an added block is a filler, so highest is still the last file-1
            // line before the block. After a same row numbered 5 the heading reads "Lines added at
            // 6", while a modified row numbered 7 gives "Lines modified at 7".
            case rkAdded: out << QStringLiteral("Lines added at %1").arg(highest + 1); break;
            case rkModified: out << QStringLiteral("Lines modified at %1").arg(highest); break;
            case rkDeleted: out << QStringLiteral("Lines deleted at %1").arg(highest); break;
            case rkSame: break;
            }
            out << rule;
        }
        previous = row.Kind;
        switch (row.Kind) {
        case rkAdded: out << QStringLiteral("+ ") + row.Text2; break;
        case rkModified: out << QStringLiteral("- ") + row.Text1 << QStringLiteral("+ ") + row.Text2; break;
        case rkDeleted: out << QStringLiteral("- ") + row.Text1; break;
        case rkSame: break;
        }
    }
    return out;
}
