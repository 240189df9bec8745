/*
 * Supplies HTML completion. The constructor loads elements with their attributes and values from
 * an XML tree, and character entities from a data file, and prepares parallel display and insert
 * lists for both. Execute picks one of four offers: elements, entities, attributes of the tag
 * being typed, or values of one attribute. It decides from the current input first and otherwise
 * from a walk back through the text. FindElement relies on the element list being in alphabetical
 * order, using the initial-letter table to choose where its search begins.
 */
#include "insight/tvCodeInsightForHtml.h"

#include "insight/tvHtmlEntityTable.h"
#include "insight/tvXmlTree.h"

namespace {

// One entry of the initial-letter table: the letter in upper case and the 1-based position of its
// first element.
struct TInitialLetter
{
    char Letter;
    int Position;
};

// Where each initial letter begins among the 91 elements of HTML 4.01 in alphabetical order.
constexpr TInitialLetter kInitialLetters[] = {
    {'A', 1}, {'B', 7}, {'C', 16}, {'D', 22}, {'E', 29}, {'F', 30}, {'H', 35}, {'I', 44}, {'K', 50},
    {'L', 51}, {'M', 55}, {'N', 58}, {'O', 60}, {'P', 64}, {'Q', 67}, {'S', 68}, {'T', 79}, {'U', 89},
    {'V', 91},
};

// Unset means the walk found neither a quote nor a tag boundary that decides the offer.
enum class THtmlState { Unset, Elements, Entities, Attributes, Values, Nothing };

QString elementDisplay(const QString &name)
{
    return QStringLiteral("\\image{2} \\color{clBlue} \\style{+B} ") + name;
}

} // namespace

TCodeInsightForHtml::TCodeInsightForHtml(const QString &elementFileName, const QString &entityFileName)
{
    if (const std::optional<TXmlNode> root = LoadXmlTree(elementFileName)) {
        for (const TXmlNode &e : root->Children) {
            THtmlElement element;
            element.Name = e.Attribute(QStringLiteral("name"));
            element.EndTag = e.Attribute(QStringLiteral("endtag")) == QLatin1String("yes");
            for (const TXmlNode &a : e.Children) {
                THtmlAttribute attribute;
                attribute.Name = a.Attribute(QStringLiteral("name"));
                for (const TXmlNode &v : a.Children)
                    attribute.Values.append(v.Attribute(QStringLiteral("name")));
                element.Attributes.append(attribute);
            }
            m_elementDisplay.append(elementDisplay(element.Name));
            // The insert text is "<" and the name with no ">", so attributes may follow.
            m_elementInsert.append(QLatin1Char('<') + element.Name);
            m_elements.append(element);
        }
    }
    LoadEntities(entityFileName);
}

void TCodeInsightForHtml::LoadEntities(const QString &fileName)
{
    for (const THtmlEntity &entity : THtmlEntityTable::Load(fileName)) {
        // The reference ends at its ';'; an entry without one would insert nothing useful.
        const qsizetype semicolon = entity.InsertText.indexOf(QLatin1Char(';'));
        if (entity.Character.isEmpty() || semicolon < 0)
            continue;
        // Only the text up to and including the first ';' is inserted; anything after it in the
        // entry is dropped.
        const QString reference = entity.InsertText.left(semicolon + 1);
        // The entity's character is shown bold and blue in the first column, and the reference in
        // the next.
        m_entityDisplay.append(QStringLiteral("\\color{clBlue}\\style{+B}") + entity.Character
                               + QStringLiteral("\\style{-B}\\color{0}\\column{}") + reference);
        m_entityInsert.append(reference);
    }
}

int TCodeInsightForHtml::InitialLetterStart(QChar initial)
{
    // Lower-case initials find the same entry, so FindElement can ignore case.
    const QChar upper = initial.toUpper();
    for (const TInitialLetter &l : kInitialLetters) {
        if (upper == QLatin1Char(l.Letter))
            return l.Position;
    }
    return 0;
}

const THtmlElement *TCodeInsightForHtml::FindElement(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    const int start = InitialLetterStart(name.at(0));
    if (start == 0)
        return nullptr;
    // The search starts at the initial's block but continues to the end of the list rather than
    // stopping at the next letter; a start past the list's end finds nothing.
    for (int i = start - 1; i < m_elements.size(); ++i) {
        if (m_elements.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_elements.at(i);
    }
    return nullptr;
}

TCompletionResult TCodeInsightForHtml::Execute(const ITextAccess &text, const QString &currentInput) const
{
    TCompletionResult result;
    result.MayOpen = true;
    result.CaseSensitive = false;

    THtmlState state = THtmlState::Unset;
    QString tagName;
    QString attributeName;
    // A '<' or '&' in the word being typed decides at once, without looking at the text.
    if (currentInput.contains(QLatin1Char('<'))) {
        state = THtmlState::Elements;
    } else if (currentInput.contains(QLatin1Char('&'))) {
        state = THtmlState::Entities;
    } else {
        bool quoteSeen = false;
        TBackwardScanner scan(text);
        while (scan.Next()) {
            const QChar c = scan.Char();
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // Only the first quote met counts; later ones are skipped and the walk goes on to
                // the tag boundary.
                if (quoteSeen)
                    continue;
                // The quote nearest the caret decides between a value and an attribute.
                quoteSeen = true;
                TBackwardScanner left(text, scan.Line(), scan.Column());
                bool found = left.Next();
                while (found && IsBlankOrControl(left.Char()))
                    found = left.Next();
                // A quote preceded by '=' (blanks allowed between) opens a value; any other quote
                // closes one, which places the caret between attributes.
                if (found && left.Char() == QLatin1Char('=')) {
                    state = THtmlState::Values;
                    const QString line = left.CurrentLineText();
                    // The second scanner stands on '='; the attribute name is the non-blank run
                    // ending left of it on that line, so `src = "` yields "src".
                    int end = left.Column() - 1;
                    while (end >= 0 && IsBlankOrControl(line.at(end)))
                        --end;
                    int start = end;
                    while (start >= 0 && !IsBlankOrControl(line.at(start)))
                        --start;
                    attributeName = line.mid(start + 1, end - start);
                } else {
                    state = THtmlState::Attributes;
                }
            } else if (c == QLatin1Char('<')) {
                const QString line = scan.CurrentLineText();
                const int after = scan.Column() + 1;
                const QChar next = after < line.size() ? line.at(after) : QChar();
                // Text such as "</", "<!", "<%", "<?" or "< " is no start tag, so nothing is
                // offered.
                if (!next.isNull()
                    && (IsBlankOrControl(next) || next == QLatin1Char('!') || next == QLatin1Char('%')
                        || next == QLatin1Char('/') || next == QLatin1Char('?'))) {
                    state = THtmlState::Nothing;
                } else {
                    int end = after;
                    while (end < line.size() && !IsBlankOrControl(line.at(end)) && line.at(end) != QLatin1Char('>'))
                        ++end;
                    // The tag name runs up to a blank or '>'; a '<' at the end of a line gives an
                    // empty name and so no element.
                    tagName = line.mid(after, end - after);
                }
                break;
            } else if (c == QLatin1Char('>')) {
                // A '>' nearest the caret means the caret is outside any tag, and it overrides
                // what a quote decided.
                state = THtmlState::Elements;
                break;
            }
        }
    }

    const THtmlElement *element = tagName.isEmpty() ? nullptr : FindElement(tagName);
    // Inside a known tag with no quote in between, such as after "<a hr", attribute names are
    // offered.
    if (element && state == THtmlState::Unset)
        state = THtmlState::Attributes;

    switch (state) {
    case THtmlState::Elements:
        result.InsertList = m_elementInsert;
        result.ItemList = m_elementDisplay;
        break;
    case THtmlState::Entities:
        result.InsertList = m_entityInsert;
        result.ItemList = m_entityDisplay;
        break;
    case THtmlState::Attributes:
        if (!element) {
            result.MayOpen = false;
            break;
        }
        for (const THtmlAttribute &a : element->Attributes) {
            result.ItemList.append(QStringLiteral("\\image{5} ") + a.Name);
            // Each attribute is inserted with an empty quoted value, e.g. href="".
            result.InsertList.append(a.Name + QStringLiteral("=\"\""));
        }
        break;
    case THtmlState::Values:
        if (element) {
            for (const THtmlAttribute &a : element->Attributes) {
                // Attribute names match exactly and case-sensitively, although the element itself
                // was matched ignoring case.
                if (a.Name != attributeName)
                    continue;
                for (const QString &v : a.Values) {
                    result.ItemList.append(QStringLiteral("\\image{4} ") + v);
                    result.InsertList.append(v);
                }
                break;
            }
        }
        // An unknown element or attribute, or one without values, keeps the list closed.
        result.MayOpen = !result.ItemList.isEmpty();
        break;
    case THtmlState::Unset:
    case THtmlState::Nothing:
        result.MayOpen = false;
        break;
    }
    return result;
}
