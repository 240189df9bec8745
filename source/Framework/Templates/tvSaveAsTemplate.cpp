/*
 * Runs Save As Template as a fixed sequence. It asks for a name, checks it, builds the path in the
 * template folder, confirms any overwrite, and then writes through the document's SaveToFile. Each
 * step that can stop the command returns its own TSaveAsTemplateResult; the name check and the
 * write report their error before returning. The name box goes through Prompter(), so an installed
 * prompter answers it.
 */
#include "Templates/tvSaveAsTemplate.h"

#include "Errors/tvExceptionForm.h"
#include "Documents/tvEditorForm.h"
#include "Widgets/IPrompter.h"
#include "Widgets/tvMessages.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const QString cTitle = QStringLiteral("Save As Template");

} // namespace

bool TSaveAsTemplate::AskName(QString &name)
{
    const QString prompt = QStringLiteral("Enter a name for this new template:");
    // name passes both ways: it fills the box on the way in, and it holds the typed text after OK.
    return Prompter().AskText(QApplication::activeWindow(), cTitle, prompt, name);
}

bool TSaveAsTemplate::IsValidName(const QString &name)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name)
        if (invalid.contains(c))
            return false;
    // Both would name a folder, never a template file.
    return name != QLatin1String(".") && name != QLatin1String("..");
}

QString TSaveAsTemplate::TemplatePath(const QString &folder, const QString &name)
{
    QString path = folder;
    // A separator is added only when one is missing. "tpl" with "page" gives "tpl/page.php", and
    // "tpl/" with "a.html" gives "tpl/a.html". An empty folder leaves just the name.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name;
    // Any dot counts as an extension, so "v1.2" gets no ".php" added.
    if (!name.contains(QLatin1Char('.')))
        path += QStringLiteral(".php");
    return path;
}

TSaveAsTemplateResult TSaveAsTemplate::Execute(const TEditorForm &document, const QString &templateFolder)
{
    QString name;
    // An empty answer asks again; only Cancel leaves the loop without a name.
    do {
        if (!AskName(name))
            return TSaveAsTemplateResult::tsCancelled;
    } while (name.isEmpty());
    if (!IsValidName(name)) {
        ReportError(QStringLiteral("%1 is not a valid filename").arg(name), QStringLiteral("TInvalidNameError"));
        return TSaveAsTemplateResult::tsInvalidName;
    }
    const QString path = TemplatePath(templateFolder, name);
    // An existing file is replaced only after the user answers yes.
    if (QFileInfo::exists(path)
        && !AskYesNo(QStringLiteral("A template with this name already exists.\r\nDo you wish to overwrite it?"),
                     cTitle))
        return TSaveAsTemplateResult::tsNotReplaced;
    // Written the way the document itself is saved, but under the template's name: the document's
    // own name, file time and modified state are not touched.
    if (const TResult<void> saved = document.SaveToFile(path); !saved) {
        // When SaveToFile gives no error text, the message falls back to naming the path.
        ReportError(saved.error().isEmpty() ? QStringLiteral("Cannot write %1").arg(path) : saved.error());
        return TSaveAsTemplateResult::tsFailed;
    }
    return TSaveAsTemplateResult::tsSaved;
}
