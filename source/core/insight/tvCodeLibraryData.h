#pragma once

#include <QString>

#include <optional>
#include <vector>

// One entry of a reference library: a group (empty insert text) or an item to insert.
struct TLibraryNode
{
    QString Caption;
    QString InsertText;
    QString Hint; // parameters shown beside the entry (Perl functions)
    std::vector<TLibraryNode> Children;
};

enum class TLibraryKind { lkPerl, lkHtml, lkCss, lkJavaScript };

struct TLibraryInfo
{
    TLibraryKind Kind;
    const char *Caption;  // as offered in the library box
    const char *FileName; // in the data folder
};

// The four libraries in the order of the library box.
const std::vector<TLibraryInfo> &LibraryInfos();

// The two levels of the library's file, in file order; nullopt when the file is missing or broken.
std::optional<std::vector<TLibraryNode>> LoadLibrary(TLibraryKind kind, const QString &fileName);

// How many characters the caret goes back after text was inserted: into "()" or "[]", or
// to just after the first ">" of a start and end tag pair; 0 otherwise.
int LibraryCaretBack(const QString &text);
