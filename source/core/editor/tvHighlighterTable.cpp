/*
 * Maps file names to highlighters through an ordered table of name, kind and semicolon-separated
 * masks, and turns the table into file-dialog filters. Lookups walk the entries in constructor
 * order and the first match wins. The multi-language entry comes first with the PHP masks, and
 * neither SetMasks nor LoadMasks changes its masks, so any file matching them opens with it
 * whatever the PHP entry holds. FileFilter leaves that entry out, and FileFilterToNameFilters
 * turns the resulting filter into Qt name filters.
 */
#include "editor/tvHighlighterTable.h"

#include "settings/TSettingKeys.h"

#include <QRegularExpression>

#include "ini/TIniFileEx.h"
#include "settings/TSettingKeys.h"
#include "util/TStringUtils.h"

// Only five kinds map to a language; every other kind, the multi-language one included, gives
// elNone.
TEditorLanguage LanguageOfHighlighter(THighlighterKind kind)
{
    switch (kind) {
    case THighlighterKind::PHP:
        return elPhp;
    case THighlighterKind::Perl:
        return elPerl;
    case THighlighterKind::HTML:
        return elHtml;
    case THighlighterKind::CSS:
        return elCss;
    case THighlighterKind::XML:
        return elXml;
    default:
        return elNone;
    }
}

THighlighterTable::THighlighterTable()
{
    const QString php = QStringLiteral("*.php;*.php3;*.phtml;*.inc;*.tpl");
    m_entries = {
        {QStringLiteral("PHP_HTML_XML_CSS_JS"), THighlighterKind::MultiLanguage, php},
        {QStringLiteral("PHP"), THighlighterKind::PHP, php},
        {QStringLiteral("HTML"), THighlighterKind::HTML, QStringLiteral("*.htm;*.html;*.shtml")},
        {QStringLiteral("XML"), THighlighterKind::XML, QStringLiteral("*.xml;*.xsd;*.xsl;*.xslt")},
        {QStringLiteral("SQL"), THighlighterKind::SQL, QStringLiteral("*.sql")},
        {QStringLiteral("JavaScript"), THighlighterKind::JavaScript, QStringLiteral("*.js")},
        {QStringLiteral("CSS"), THighlighterKind::CSS, QStringLiteral("*.css")},
        {QStringLiteral("Perl"), THighlighterKind::Perl, QString::fromLatin1(cDefaultPerlMasks)},
        {QStringLiteral("Python"), THighlighterKind::Python, QStringLiteral("*.py")},
        {QStringLiteral("Ruby"), THighlighterKind::Ruby, QStringLiteral("*.rb;*.rbw")},
        {QStringLiteral("Java"), THighlighterKind::Java, QStringLiteral("*.java")},
        {QStringLiteral("YAML"), THighlighterKind::YAML, QStringLiteral("*.yaml;*.yml")},
    };
}

// A kind not in the table, such as None, gives an empty string.
QString THighlighterTable::Masks(THighlighterKind kind) const
{
    for (const THighlighterEntry &e : m_entries) {
        if (e.Kind == kind)
            return e.Masks;
    }
    return QString();
}

// Ignored for the multi-language entry so that its masks stay fixed; every entry of the kind is
// updated.
void THighlighterTable::SetMasks(THighlighterKind kind, const QString &masks)
{
    if (kind == THighlighterKind::MultiLanguage)
        return;
    for (THighlighterEntry &e : m_entries) {
        if (e.Kind == kind)
            e.Masks = masks;
    }
}

// Masks are tried before the "#!" line, so "run.pl" never needs it. For example, "backup" starting
// with "#!/usr/bin/perl" gives Perl, but "run.sh" with the same line gives None because it has a
// dot.
THighlighterKind THighlighterTable::FindHighlighter(const QString &fileName, const QString &firstLine) const
{
    const QString name = TStringUtils::ExtractFileNameEx(fileName);
    if (name.isEmpty())
        return THighlighterKind::None;
    for (const THighlighterEntry &e : m_entries) {
        if (TStringUtils::MatchesMaskList(name, e.Masks))
            return e.Kind;
    }
    // A script without extension says what it is on its "#!" line.
    if (!name.contains(QLatin1Char('.')) && IsPerlShebang(firstLine))
        return THighlighterKind::Perl;
    return THighlighterKind::None;
}

bool IsPerlShebang(const QString &firstLine)
{
    // "#!/usr/bin/perl -w", "#! /usr/local/bin/perl5", "#!/usr/bin/env perl"
    static const QRegularExpression shebang(QStringLiteral("^#!\\s*\\S*(?:/env\\s+(?:-\\S+\\s+)*)?\\S*perl[0-9.]*(?:\\s|$)"));
    return shebang.match(firstLine).hasMatch();
}

// Builds label and mask pairs joined by "|": first "All Supported Formats" with every mask list
// followed by ";", then "<Name> Formats|masks" for each entry, and last "All Formats|*.*".
QString THighlighterTable::FileFilter() const
{
    QString all;
    QString entries;
    for (const THighlighterEntry &e : m_entries) {
        if (e.Kind == THighlighterKind::MultiLanguage)
            continue;
        all += e.Masks + QLatin1Char(';');
        entries += e.Name + QStringLiteral(" Formats|") + e.Masks + QLatin1Char('|');
    }
    return QStringLiteral("All Supported Formats|") + all + QLatin1Char('|') + entries + QStringLiteral("All Formats|*.*");
}

// A stored value replaces the entry's masks; when none is stored, the current masks stay.
void THighlighterTable::LoadMasks(const TIniFileEx &settings)
{
    for (THighlighterEntry &e : m_entries) {
        if (e.Kind != THighlighterKind::MultiLanguage)
            e.Masks = Settings::HighlighterMasks(e.Name).ReadOr(settings, e.Masks);
    }
}

// Turns "Label|masks|Label|masks" into entries like "CSS Formats (*.css)". A trailing label
// without masks is dropped, and empty masks, such as the one after FileFilter's final ";", are
// skipped.
QStringList FileFilterToNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList trimmed;
        for (const QString &m : masks) {
            if (!m.trimmed().isEmpty())
                trimmed.append(m.trimmed());
        }
        // "*.*" is everything, files without extension too; the file dialogs here read it as
        // names with a dot.
        trimmed.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")), QStringLiteral("*"));
        result.append(parts.at(i) + QStringLiteral(" (") + trimmed.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return result;
}
