#pragma once

#include "diff/tvCompareRows.h"

#include <QString>
#include <QStringList>

#include <vector>

// One row of pane 1 as the report reads it: its kind (from its colour), the line number it shows
// (0 for a filler) and the texts of the row on both sides.
struct TReportRow
{
    TCompareRowKind Kind = rkSame;
    int LineNumber1 = 0;
    QString Text1;
    QString Text2;
};

struct TReportHeader
{
    QString Now;   // date and time of the report, already formatted
    QString Path1;
    QString Time1; // file times, already formatted
    QString Path2;
    QString Time2;
};

// The lines of the plain-text difference report.
QStringList BuildDiffReport(const TReportHeader &header, const std::vector<TReportRow> &rows);
