#pragma once

#include "editor/tvEditorRules.h"
#include "TRangePacker.h"

#include <QString>
#include <QVector>

#include <cstdint>

// Line-by-line scan of a PHP/HTML page for the sections of the multi-language highlighter. The
// start and end markers are matched within one line (a "<script" whose ">" stands on a later line
// opens nothing), so each line can be scanned from the state at its start alone; that state is kept
// per line, packed into 32 bits.
//
// Inside CSS sections (<style> blocks and style="..." attributes) a small CSS tokenizer classifies
// the text so that it gets the colours of the CSS highlighter; its state also crosses lines
// (comments, rule blocks) and is the inner range of the packed line state.

// Token classes of the CSS tokenizer; the values are the style numbers of QScintilla's CSS lexer so
// that the colours can be read from a configured CSS lexer.
enum TCssToken {
    ctDefault = 0,
    ctSelector = 1,      // element selectors (Tag)
    ctClassSelector = 2,
    ctPseudoClass = 3,
    ctOperator = 5,
    ctProperty = 6,
    ctValue = 8,
    ctComment = 9,
    ctIdSelector = 10,
    ctImportant = 11,
    ctAtRule = 12,
    ctDoubleString = 13,
    ctSingleString = 14,
};

struct TSchemeSpan
{
    enum TKind { Marker, Css };
    TKind Kind = Marker;
    int Start = 0;  // UTF-16 index in the line
    int Length = 0;
    int Scheme = msNone; // marker: the scheme whose marker this is
    int Token = ctDefault; // Css: the token class
};

// The state at the start of a line: the scheme in force and the CSS tokenizer's state.
struct TSchemeLineState
{
    int Scheme = msNone;
    int CssState = 0; // < 256

    bool operator==(const TSchemeLineState &) const = default;
};

// The CSS tokenizer's state at the start of a <style> block and of a style attribute.
int InitialCssState(int scheme);

// Scans one line (without its line break) from the state at its start; returns the state at the
// start of the next line. Spans (optional) receive the markers and the CSS tokens, in line order.
TSchemeLineState ScanSchemeLine(const QString &line, const TSchemeLineState &start, QVector<TSchemeSpan> *spans);

// The per-line state in the plain or wide layout of the page's range packer.
uint32_t PackSchemeLineState(const TRangePacker &packer, const TSchemeLineState &state);
TSchemeLineState UnpackSchemeLineState(const TRangePacker &packer, uint32_t value);
