/*
 * Reads an XML file into a tree of attribute sets with a streaming reader. It keeps a stack of
 * pointers to the elements still open, so each new start element becomes the last child of the
 * innermost open one.
 */
#include "insight/tvXmlTree.h"

#include <QFile>
#include <QXmlStreamReader>

std::optional<TXmlNode> LoadXmlTree(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader reader(&file);
    TXmlNode root;
    std::vector<TXmlNode *> open;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TXmlNode *node = nullptr;
            if (open.empty()) {
                // A second top-level element is refused here rather than added to the tree.
                if (rootSeen)
                    return std::nullopt;
                rootSeen = true;
                node = &root;
            } else {
                // Pointers on the stack stay valid, because only the innermost open node's
                // Children grows; the vectors holding its ancestors are not touched while it is
                // open.
                open.back()->Children.emplace_back();
                node = &open.back()->Children.back();
            }
            for (const QXmlStreamAttribute &a : reader.attributes())
                node->Attributes.insert(a.name().toString(), a.value().toString());
            open.push_back(node);
        } else if (token == QXmlStreamReader::EndElement) {
            open.pop_back();
        }
    }
    // A parse error discards the partly built tree, and a file with no element gives nullopt as
    // well.
    if (reader.hasError() || !rootSeen)
        return std::nullopt;
    return root;
}
