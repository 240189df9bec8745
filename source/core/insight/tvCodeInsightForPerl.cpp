/*
 * Supplies Perl completion and parameter hints from an XML list of built-in functions, kept as
 * parallel name and display lists. Execute offers the whole list whatever the text. ExecuteParams
 * walks back from the caret to the enclosing call, identifies the function with FindFunction and
 * returns its display text with the parameter to emphasise.
 */
#include "insight/tvCodeInsightForPerl.h"

#include "insight/tvXmlTree.h"

namespace {
const QChar kNoBreakSpace(0x00A0);
// Matches the "\image{0} " that DisplayText puts at the start of every display text.
const int kImagePrefixLength = 10; // "\image{0} "
} // namespace

TCodeInsightForPerl::TCodeInsightForPerl(const QString &fileName)
{
    const std::optional<TXmlNode> root = LoadXmlTree(fileName);
    if (!root)
        return;
    for (const TXmlNode &group : root->Children) {
        for (const TXmlNode &function : group.Children) {
            const QString name = function.Attribute(QStringLiteral("n"));
            m_display.append(DisplayText(name, function.Attribute(QStringLiteral("p"))));
            m_names.append(name);
        }
    }
}

QString TCodeInsightForPerl::DisplayText(const QString &name, const QString &parameters)
{
    return QStringLiteral("\\image{0} \\color{clBlue}\\style{+B} ") + name
        + QStringLiteral("\\style{-B}\\color{0} ") + parameters;
}

TCompletionResult TCodeInsightForPerl::Execute(const ITextAccess &, const QString &) const
{
    TCompletionResult result;
    result.MayOpen = true;
    result.CaseSensitive = true;
    result.InsertList = m_names;
    result.ItemList = m_display;
    return result;
}

int TCodeInsightForPerl::FindFunction(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < m_names.size(); ++i) {
        // Case is ignored and the first match in file order wins.
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TParameterHint TCodeInsightForPerl::ExecuteParams(const ITextAccess &text, bool parameterHintsEnabled) const
{
    TParameterHint hint;
    if (!parameterHintsEnabled)
        return hint;
    // Walk back to the opening parenthesis of the call the caret is in, counting the commas at the
    // call's own level; parentheses of nested calls are balanced out on the way.
    int level = 0;
    // Commas at level 0 belong to the call being typed; each one moves the emphasis one parameter
    // on, starting from 2 for the first.
    int parameter = 2;
    int function = -1;
    TBackwardScanner scan(text);
    while (scan.Next()) {
        const QChar c = scan.Char();
        if (c == QLatin1Char(')')) {
            // Each ')' opens a nested group that its '(' balances; only the '(' that brings the
            // level to 1 is the call's own.
            --level;
        } else if (c == QLatin1Char('(')) {
            if (++level == 1) {
                // Blanks between the name and '(' are skipped and hyphens are not part of the
                // name. Worked: in "print(join(',', @a), $x" the comma before $x counts, while the
                // commas inside join(...) are at level -1 and do not. The '(' of join only returns
                // the level to 0, and the next '(' finds print with index 3, its second parameter.
                function = FindFunction(IdentifierEndingAt(text, scan.Line(), scan.Column() - 1, false));
                hint.OpenLine = scan.Line();
                hint.OpenColumn = scan.Column();
                break;
            }
        } else if (c == QLatin1Char(',')) {
            if (level == 0)
                ++parameter;
        } else if (c == QLatin1Char(';')) {
            // A ';' before any open parenthesis means the caret is not inside a call of this
            // statement.
            return hint;
        }
    }
    if (function < 0)
        return hint;

    // The search for '(' runs on the text after the picture prefix; without a ')' the no-break
    // spaces run to the end.
    QString item = m_display.at(function).mid(kImagePrefixLength);
    const qsizetype open = item.indexOf(QLatin1Char('('));
    if (open >= 0) {
        qsizetype close = item.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            close = item.size();
        for (qsizetype i = open + 1; i < close; ++i) {
            if (item.at(i) == QLatin1Char(' '))
                item[i] = kNoBreakSpace;
        }
    }
    hint.MayOpen = true;
    hint.Item = item;
    hint.ParameterIndex = parameter;
    return hint;
}
