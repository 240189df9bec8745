#pragma once

#include "tvEditorTypes.h"
#include "insight/tvCodeInsightForCss.h"
#include "insight/tvCodeInsightForHtml.h"
#include "insight/tvCodeInsightForPerl.h"
#include "settings/TConstNames.h"

// The three providers, loaded once from the data folder, and the choice of provider for a
// completion request: CSS, HTML or Perl by the language at the caret, each only while its switch of
// the code-insight options is on. Missing data files leave a provider empty.
class TCodeInsightProviders
{
public:
    explicit TCodeInsightProviders(const QString &dataFolder);

    const TCodeInsightForPerl &Perl() const { return m_perl; }
    const TCodeInsightForHtml &Html() const { return m_html; }
    const TCodeInsightForCss &Css() const { return m_css; }

    // MayOpen of the result is also the new "completion shown" state of the editor services.
    TCompletionResult Complete(TEditorLanguage language, const TCodeInsightOptions &options,
                               const ITextAccess &text, const QString &currentInput) const;
    TParameterHint ParameterHint(const TCodeInsightOptions &options, const ITextAccess &text) const;

private:
    TCodeInsightForPerl m_perl;
    TCodeInsightForHtml m_html;
    TCodeInsightForCss m_css;
};
