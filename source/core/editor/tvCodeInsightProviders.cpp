/*
 * Holds the CSS, HTML and Perl completion providers, built from files in one data folder, and
 * sends each request to one of them by language and by the matching option switch.
 */
#include "tvCodeInsightProviders.h"

#include <QDir>

TCodeInsightProviders::TCodeInsightProviders(const QString &dataFolder)
    : m_perl(QDir(dataFolder).filePath(QStringLiteral("perl.xml"))),
      m_html(QDir(dataFolder).filePath(QStringLiteral("html.xml")), QDir(dataFolder).filePath(QStringLiteral("htmlentity.dat"))),
      m_css(QDir(dataFolder).filePath(QStringLiteral("css.xml")))
{
}

TCompletionResult TCodeInsightProviders::Complete(TEditorLanguage language, const TCodeInsightOptions &options,
                                                  const ITextAccess &text, const QString &currentInput) const
{
    switch (language) {
    case elCss:
        if (options.contains(cioCssCompletion))
            return m_css.Execute(text, currentInput);
        break;
    case elHtml:
        if (options.contains(cioHtmlCompletion))
            return m_html.Execute(text, currentInput);
        break;
    case elPerl:
        if (options.contains(cioCodeInsightEnabled))
            return m_perl.Execute(text, currentInput);
        break;
    default:
        break;
    }
    // Other languages, or a language whose switch is off, get a default-constructed result.
    return TCompletionResult();
}

TParameterHint TCodeInsightProviders::ParameterHint(const TCodeInsightOptions &options, const ITextAccess &text) const
{
    // Parameter hints always come from the Perl provider, whatever the language. The hint switch
    // is passed on to it rather than checked here.
    return m_perl.ExecuteParams(text, options.contains(cioParameterHints));
}
