#include "tvCommandHandlers.h"

#include "Documents/tvEditorForm.h"
#include "Running/tvPerlToolCommands.h"
#include "tvCustomMainForm.h"
#include "util/tvPaths.h"
#include "Widgets/tvInformationForm.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString cDocumentationSite = QStringLiteral("https://perldoc.perl.org/");
const QString cHomePage = QStringLiteral("https://tolvane.example/");
const QString cSupportAddress = QStringLiteral("support@tolvane.example");

} // namespace

QString KeywordSearchTarget(const QString &word)
{
    // The word goes in as typed: the documentation site's search reads it unescaped.
    return word.isEmpty() ? cDocumentationSite + QStringLiteral("index.html")
                          : cDocumentationSite + QStringLiteral("search.html?q=") + word;
}

QString HelpContentsFile()
{
    return HelpFolder() + QStringLiteral("index.html");
}

void RegisterHelpCommands(TCustomMainForm &form)
{
    TCustomMainForm *f = &form;
    // The pages ship with the program and open inside it: no network, no desktop browser needed.
    form.Wire("acHelpTopics", [] { ShowHelpWindow(QStringLiteral("Ambrix Help"), HelpContentsFile()); });
    form.Wire("acKeywordSearch", [f] {
        // A Perl document's word goes to perldoc first; the online search is its fallback and
        // every other document's help.
        if (TPerlToolCommands *tools = f->Part<TPerlToolCommands>())
            if (tools->ShowDocumentation([f](const QString &term) { f->OpenUrl(KeywordSearchTarget(term)); }))
                return;
        TEditorForm *document = f->ActiveDocument();
        f->OpenUrl(KeywordSearchTarget(document ? document->SelectedTextOrWord() : QString()));
    });
    form.Wire("acHomePage", [f] { f->OpenUrl(cHomePage); });
    form.Wire("acCustomerSupport",
              [f] { f->OpenUrl(QStringLiteral("mailto:%1?subject=Ambrix").arg(cSupportAddress)); });
}
