/*
 * Supplies CSS completion. The constructor reads properties and their values from an XML tree and
 * prepares parallel display and insert lists. Execute walks back from the caret to decide whether
 * to offer property names or the values of one property, which it looks up by exact name through
 * FindProperty.
 */
#include "insight/tvCodeInsightForCss.h"

#include "insight/tvXmlTree.h"

#include <algorithm>

namespace {
enum class TCssState { Nothing, Properties, Values };
}

TCodeInsightForCss::TCodeInsightForCss(const QString &fileName)
{
    // A file that does not load leaves all three lists empty, so Execute then offers an empty
    // property list.
    if (const std::optional<TXmlNode> root = LoadXmlTree(fileName)) {
        for (const TXmlNode &group : root->Children) {
            for (const TXmlNode &p : group.Children) {
                TCssProperty property;
                property.Name = p.Attribute(QStringLiteral("name"));
                for (const TXmlNode &v : p.Children)
                    property.Values.append(v.Attribute(QStringLiteral("name")));
                m_properties.append(property);
            }
        }
    }
    // Display and insert texts are sorted together by property name: sorting each list on its own
    // would pair "border" with "border-bottom: " (":" sorts after "-").
    std::stable_sort(m_properties.begin(), m_properties.end(), [](const TCssProperty &a, const TCssProperty &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    // These lists are built after sorting, so index i of both names the same property.
    for (const TCssProperty &p : m_properties) {
        m_propertyDisplay.append(QStringLiteral("\\image{3} \\color{clBlue} \\style{+B} ") + p.Name);
        m_propertyInsert.append(p.Name + QStringLiteral(": "));
    }
}

const TCssProperty *TCodeInsightForCss::FindProperty(const QString &name) const
{
    for (const TCssProperty &p : m_properties) {
        if (p.Name == name)
            return &p;
    }
    return nullptr;
}

TCompletionResult TCodeInsightForCss::Execute(const ITextAccess &text, const QString &) const
{
    TCompletionResult result;
    result.CaseSensitive = true;

    TCssState state = TCssState::Nothing;
    QString propertyName;
    TBackwardScanner scan(text);
    // The nearest of these characters decides: a ';', '{' or quote means a new declaration starts,
    // and ':' means a value follows. A '>' or running out of text offers nothing.
    while (scan.Next()) {
        const QChar c = scan.Char();
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            state = TCssState::Properties;
            break;
        }
        if (c == QLatin1Char(':')) {
            state = TCssState::Values;
            // Column()-1 starts just left of the colon; blanks there are skipped and hyphens kept,
            // so "border-color :" yields "border-color".
            propertyName = IdentifierEndingAt(text, scan.Line(), scan.Column() - 1, true);
            break;
        }
        if (c == QLatin1Char('>'))
            break;
    }

    switch (state) {
    case TCssState::Properties:
        result.MayOpen = true;
        result.InsertList = m_propertyInsert;
        result.ItemList = m_propertyDisplay;
        break;
    case TCssState::Values:
        // An unknown property leaves MayOpen false and the lists empty.
        if (const TCssProperty *property = FindProperty(propertyName)) {
            for (const QString &v : property->Values) {
                const bool placeholder = v.contains(QLatin1Char('['));
                result.ItemList.append((placeholder ? QStringLiteral("\\image{7} ") : QStringLiteral("\\image{8} ")) + v);
                // Inserting a value also ends the declaration with ';'.
                result.InsertList.append(v + QLatin1Char(';'));
            }
            result.MayOpen = true;
        }
        break;
    case TCssState::Nothing:
        break;
    }
    return result;
}
