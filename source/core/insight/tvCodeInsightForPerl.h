#pragma once

#include "insight/tvCodeInsight.h"

// The parameter hint of a Perl call: one item (the function's display text without its picture,
// with the blanks inside the parentheses made no-break so that the proposal splits it only at
// commas and the remaining blanks) and the index of the piece to emphasise: 2 for the first
// parameter, 3 for the second, ...
struct TParameterHint
{
    bool MayOpen = false;
    QString Item;
    int ParameterIndex = 0;
    int OpenLine = -1;   // where the call's "(" stands (line and column of the text given)
    int OpenColumn = -1;
};

// Perl built-in functions from "perl.xml" (groups of functions; "n" name, "p" parameter text).
class TCodeInsightForPerl : public TCodeInsight
{
public:
    explicit TCodeInsightForPerl(const QString &fileName); // a missing file leaves the lists empty

    TCompletionResult Execute(const ITextAccess &text, const QString &currentInput) const override;
    // parameterHintsEnabled is the user's switch for parameter hints; off refuses every request.
    TParameterHint ExecuteParams(const ITextAccess &text, bool parameterHintsEnabled) const;

    const QStringList &FunctionNames() const { return m_names; }
    const QStringList &FunctionDisplayTexts() const { return m_display; }

    static QString DisplayText(const QString &name, const QString &parameters);

private:
    int FindFunction(const QString &name) const;

    QStringList m_display; // file order
    QStringList m_names;   // parallel to m_display
};
