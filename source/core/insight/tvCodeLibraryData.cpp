/*
 * Describes the four code libraries and builds a two-level tree of captions and insert texts from
 * each library's XML file. topNode and childNode read the attributes each kind uses, and
 * LoadLibrary joins them level by level. LibraryCaretBack tells how far to move the caret back
 * after an insert text is placed.
 */
#include "insight/tvCodeLibraryData.h"

#include "insight/tvXmlTree.h"

const std::vector<TLibraryInfo> &LibraryInfos()
{
    static const std::vector<TLibraryInfo> infos{
        {TLibraryKind::lkPerl, "Perl Builtin Functions", "perl.xml"},
        {TLibraryKind::lkHtml, "HTML 4.01 Elements/Attributes", "html.xml"},
        {TLibraryKind::lkCss, "CSS Level 2 Properties", "css.xml"},
        {TLibraryKind::lkJavaScript, "JavaScript", "javascript.xml"},
    };
    return infos;
}

namespace {

TLibraryNode topNode(TLibraryKind kind, const TXmlNode &xml)
{
    TLibraryNode node;
    switch (kind) {
    case TLibraryKind::lkPerl:
        node.Caption = xml.Attribute(QStringLiteral("c"));
        break;
    case TLibraryKind::lkHtml: {
        const QString name = xml.Attribute(QStringLiteral("name"));
        node.Caption = name;
        // An element needing an end tag inserts both tags, e.g. "<p></p>"; otherwise only the
        // start tag, such as "<br>".
        node.InsertText = xml.Attribute(QStringLiteral("endtag")) == QLatin1String("yes")
                              ? QStringLiteral("<%1></%1>").arg(name)
                              : QStringLiteral("<%1>").arg(name);
        break;
    }
    case TLibraryKind::lkCss:
    case TLibraryKind::lkJavaScript:
        node.Caption = xml.Attribute(QStringLiteral("name"));
        break;
    }
    return node;
}

TLibraryNode childNode(TLibraryKind kind, const TLibraryNode &parent, const TXmlNode &xml)
{
    TLibraryNode node;
    switch (kind) {
    case TLibraryKind::lkPerl:
        node.Caption = xml.Attribute(QStringLiteral("n"));
        // A function inserts with empty parentheses, "abs" as "abs()", and keeps its parameter
        // text as the hint.
        node.InsertText = node.Caption + QStringLiteral("()");
        node.Hint = xml.Attribute(QStringLiteral("p"));
        break;
    case TLibraryKind::lkHtml:
        node.Caption = node.InsertText = xml.Attribute(QStringLiteral("name"));
        break;
    case TLibraryKind::lkCss:
        node.Caption = xml.Attribute(QStringLiteral("name"));
        node.InsertText = node.Caption + QStringLiteral(": ");
        break;
    case TLibraryKind::lkJavaScript:
        node.Caption = xml.Attribute(QStringLiteral("name"));
        // JavaScript members are qualified by their object, so "abs" under "Math" inserts
        // "Math.abs".
        node.InsertText = parent.Caption + QLatin1Char('.') + node.Caption;
        break;
    }
    return node;
}

} // namespace

std::optional<std::vector<TLibraryNode>> LoadLibrary(TLibraryKind kind, const QString &fileName)
{
    // A file that does not load gives nullopt, unlike a loaded file without entries, which gives
    // an empty list.
    const std::optional<TXmlNode> root = LoadXmlTree(fileName);
    if (!root)
        return std::nullopt;
    std::vector<TLibraryNode> nodes;
    nodes.reserve(root->Children.size());
    for (const TXmlNode &top : root->Children) {
        TLibraryNode node = topNode(kind, top);
        for (const TXmlNode &child : top.Children)
            node.Children.push_back(childNode(kind, node, child));
        nodes.push_back(std::move(node));
    }
    return nodes;
}

int LibraryCaretBack(const QString &text)
{
    // Brackets put the caret between them: "abs()" moves it back 1.
    if (text.contains(QLatin1String("()")) || text.contains(QLatin1String("[]")))
        return 1;
    if (text.contains(QLatin1String("><"))) {
        // A tag pair puts the caret between the tags: "<p></p>" has 7 characters and its first '>'
        // at 2, so 7-2-1 = 4 moves it before "</p>".
        const qsizetype close = text.indexOf(QLatin1Char('>'));
        return int(text.size() - close - 1);
    }
    return 0;
}
