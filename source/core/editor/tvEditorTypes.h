#pragma once

// The language at the caret decides which completion provider answers and whether end tags are
// written.
enum TEditorLanguage { elNone = 0, elCss = 1, elHtml = 2, elPhp = 3, elPerl = 4, elXml = 5 };

// The highlighters of the editor services, one per language, and the multi-language one that
// combines HTML with PHP, XML, JavaScript and CSS sections.
enum class THighlighterKind {
    None,
    MultiLanguage,
    PHP,
    HTML,
    XML,
    SQL,
    JavaScript,
    CSS,
    Perl,
    Python,
    Ruby,
    Java,
    YAML,
};

// The language of a single-language highlighter; the multi-language highlighter and highlighters
// without completion give elNone.
TEditorLanguage LanguageOfHighlighter(THighlighterKind kind);
