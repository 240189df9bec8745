#pragma once

#include "editor/tvEditorTypes.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TIniFileEx;

struct THighlighterEntry
{
    QString Name; // component name: settings section and the filter entry "<Name> Formats"
    THighlighterKind Kind = THighlighterKind::None;
    QString Masks; // ";"-separated file masks
};

// The highlighters in component order, with their file masks. The order matters: the first
// highlighter whose masks match a file name wins, and the file filter lists them in this order.
// The multi-language highlighter comes first and shares the PHP masks, so PHP pages get it; its
// masks are fixed (never read from the settings).
class THighlighterTable
{
public:
    THighlighterTable();

    const QVector<THighlighterEntry> &Entries() const { return m_entries; }
    QString Masks(THighlighterKind kind) const;
    void SetMasks(THighlighterKind kind, const QString &masks); // ignored for the multi-language one

    // The highlighter for a file name (a path is reduced to its name); None when no mask matches.
    // Masks are matched without regard to case, with "*", "?" and bracket sets.
    // By the masks; a name without extension whose first line is a Perl "#!" line is Perl.
    THighlighterKind FindHighlighter(const QString &fileName, const QString &firstLine = QString()) const;

    // The filter of the open and save dialogs and the file explorers:
    // "All Supported Formats|<every mask;>|<Name> Formats|<masks>|...All Formats|*.*".
    QString FileFilter() const;

    // Masks from key "Filter" of each highlighter's section (default: the current masks).
    void LoadMasks(const TIniFileEx &settings);

private:
    QVector<THighlighterEntry> m_entries;
};

// The filter text above in the form of Qt's file dialogs: one "Name (mask mask ...)" per entry.
// A first line that starts a Perl script ("#!/usr/bin/perl", "#!/usr/bin/env perl").
bool IsPerlShebang(const QString &firstLine);

QStringList FileFilterToNameFilters(const QString &filter);
