#pragma once

#include <QString>

// The file-type filter of the explorers. The filter box holds a mask text such as
// "*.pl;*.pm;*.cgi"; rather than matching masks, a file passes when its extension (from the last
// dot of its name, with the dot) occurs anywhere in that text. So "x.p" passes "*.pl;*.pm", and a
// name without a dot passes only a text containing "*.*". Folders always pass so that the tree
// stays navigable. Case is ignored on both sides, so "*.PL" shows "x.pl".
bool ExplorerFilterAccepts(const QString &fileName, bool isFolder, const QString &maskText);

// The extension as the filter sees it: from the last dot of the name (after the last "/" or "\")
// in lower case, empty without a dot.
QString ExplorerFilterExtension(const QString &fileName);

// True for a regular file, also reached through a symbolic link. Folders, dangling links, pipes,
// sockets and devices are not: opening one of those as a document could block or read endlessly.
bool IsOrdinaryFile(const QString &path);
