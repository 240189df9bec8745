#pragma once

#include "insight/tvCodeInsight.h"

#include <QVector>

struct TCssProperty
{
    QString Name;
    QStringList Values; // a value containing "[" is a placeholder such as "[color]"
};

// CSS properties and values from "css.xml" (group -> property -> value, "name" at each level).
class TCodeInsightForCss : public TCodeInsight
{
public:
    explicit TCodeInsightForCss(const QString &fileName); // a missing file leaves the lists empty

    TCompletionResult Execute(const ITextAccess &text, const QString &currentInput) const override;

    // Sorted by name without regard to case.
    const QVector<TCssProperty> &Properties() const { return m_properties; }
    const TCssProperty *FindProperty(const QString &name) const; // exact, case-sensitive

private:
    QVector<TCssProperty> m_properties;
    QStringList m_propertyDisplay;
    QStringList m_propertyInsert;
};
