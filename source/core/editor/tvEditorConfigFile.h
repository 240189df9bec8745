#pragma once

#include "base/TResult.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the .editorconfig files that match a file ask for, in the document's own terms. A property
// left unset (or set to "unset" or to a value this editor does not know) keeps the editor setting.
struct TEditorConfigSettings
{
    std::optional<bool> UseTabs;      // indent_style
    std::optional<int> IndentSize;    // indent_size (indent_size = tab: the tab width)
    std::optional<int> TabWidth;      // tab_width
    std::optional<int> LineFormat;    // end_of_line: lfWindows, lfUnix, lfMac
    std::optional<int> Encoding;      // charset: teUtf8, teUtf16LE, teUtf16BE, teAnsi (latin1)
    std::optional<bool> WithBom;      // charset: utf-8-bom gives true, utf-8 false
    std::optional<bool> TrimTrailing; // trim_trailing_whitespace
    std::optional<bool> FinalNewline; // insert_final_newline

    bool Applies() const
    {
        return UseTabs || IndentSize || TabWidth || LineFormat || Encoding || TrimTrailing || FinalNewline;
    }
    // "indent_style=space, indent_size=4, ...": the properties in force, for the status bar's tip.
    QString Summary;

    bool operator==(const TEditorConfigSettings &) const = default;
};

class TEditorConfigFile
{
public:
    TEditorConfigFile() = delete;

    // The name=value pairs of the .editorconfig files for an absolute file path, through
    // libeditorconfig (names and values lower-cased where the format says so). A file that cannot
    // be parsed fails with its name and line.
    static TResult<QList<QPair<QString, QString>>> Properties(const QString &absoluteFilePath);
    static TEditorConfigSettings Map(const QList<QPair<QString, QString>> &properties);
    // Properties and Map in one; nothing applies for a relative or empty path.
    static TResult<TEditorConfigSettings> Lookup(const QString &filePath);

    // The text as a save with the settings writes it: trailing blanks off every line
    // (trim_trailing_whitespace), a line break added at the end (insert_final_newline = true, the
    // break the text already uses, else lineBreak) or the breaks at the end taken off (false).
    static QString ApplySaveRules(const QString &text, const TEditorConfigSettings &settings,
                                  const QString &lineBreak);
};
