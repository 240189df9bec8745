#pragma once

#include "insight/tvCodeInsight.h"

#include <QChar>
#include <QVector>

struct THtmlAttribute
{
    QString Name;
    QStringList Values;
};

struct THtmlElement
{
    QString Name;
    bool EndTag = false; // "endtag" is "yes": the element needs an end tag
    QVector<THtmlAttribute> Attributes;
};

// HTML elements, attributes and values from "html.xml" (element -> attribute -> value, "name" at
// each level, "endtag" on elements) and the character entities of "htmlentity.dat" (character, Tab,
// reference, Tab, description; UTF-8).
class TCodeInsightForHtml : public TCodeInsight
{
public:
    // Missing files leave the lists empty.
    TCodeInsightForHtml(const QString &elementFileName, const QString &entityFileName);

    TCompletionResult Execute(const ITextAccess &text, const QString &currentInput) const override;

    // Lookup starts at the element's initial letter, so "html.xml" must be in alphabetical order.
    // Case is ignored; none for an empty name or an initial the table does not know.
    const THtmlElement *FindElement(const QString &name) const;

    const QVector<THtmlElement> &Elements() const { return m_elements; }
    const QStringList &EntityReferences() const { return m_entityInsert; }
    const QStringList &EntityDisplayTexts() const { return m_entityDisplay; }

    // The 1-based position in "html.xml" where the elements of an initial letter begin, 0 for a
    // letter without elements.
    static int InitialLetterStart(QChar initial);

private:
    void LoadEntities(const QString &fileName);

    QVector<THtmlElement> m_elements;
    QStringList m_elementDisplay;
    QStringList m_elementInsert;
    QStringList m_entityDisplay;
    QStringList m_entityInsert;
};
