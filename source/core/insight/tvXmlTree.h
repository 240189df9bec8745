#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// An element of a data file with its attributes and child elements. The data files are read by
// position (root, then levels below it), never by element name, so the names are not kept.
struct TXmlNode
{
    QHash<QString, QString> Attributes;
    std::vector<TXmlNode> Children;

    QString Attribute(const QString &name) const { return Attributes.value(name); }
};

// The root element of an XML file; nullopt when the file is missing or not well-formed (a data
// file read halfway would offer a truncated list that looks complete).
std::optional<TXmlNode> LoadXmlTree(const QString &fileName);
