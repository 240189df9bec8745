#pragma once

#include "insight/tvTextAccess.h"

#include <QString>
#include <QStringList>

// What a completion request produces: the lists the proposal shows and inserts (parallel, same
// length), whether the proposal compares the typed prefix case-sensitively, and whether the list
// may open at all. Display texts carry the proposal's formatting tags: "\image{n}" (picture n of the
// completion image list), "\color{name}" ("0" = default colour), "\style{+B}" / "\style{-B}" (bold
// on / off) and "\column{}" (start of the next column).
struct TCompletionResult
{
    bool MayOpen = false;
    bool CaseSensitive = false;
    QStringList ItemList;
    QStringList InsertList;
};

// Pictures of the completion image list, by meaning.
enum TInsightImage {
    iiPerlFunction = 0,
    iiHtmlElement = 2,
    iiCssProperty = 3,
    iiHtmlValue = 4,
    iiHtmlAttribute = 5,
    iiCssPlaceholder = 7,
    iiCssValue = 8,
};

// A completion provider for one language. Execute looks at the text around the caret and the
// current input (the word at the caret as the proposal sees it) and fills the lists.
class TCodeInsight
{
public:
    virtual ~TCodeInsight() = default;
    virtual TCompletionResult Execute(const ITextAccess &text, const QString &currentInput) const = 0;

protected:
    // The identifier run that ends at (line, column) inclusive, after skipping blanks and control
    // characters leftwards from there; empty when there is none.
    static QString IdentifierEndingAt(const ITextAccess &text, int line, int column, bool allowHyphen);
};
