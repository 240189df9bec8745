/*
 * Wires the file commands: open, reload, save, close, line format, encoding, open-file-at-cursor
 * and exit. Document commands act on the document that is active when triggered. Each format or
 * encoding action carries its code in its data, and the handler passes that code to the document.
 * All of these actions then refresh the sub-menus' check marks. Opening the file at the cursor
 * tries a name resolved with the document's file name first, and a Perl module lookup second.
 */
#include "tvCommandHandlers.h"

#include "Documents/tvEditorForm.h"
#include "Running/tvPerlToolCommands.h"
#include "tvCustomMainForm.h"
#include "Widgets/tvMessages.h"
#include "util/TFileNameAtCursor.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <Qsci/qsciscintilla.h>

namespace {

// The name is the selection when there is one, otherwise the file name found around the cursor on
// its line.
void ExecOpenFileAtCursor(TCustomMainForm &form)
{
    TEditorForm *document = form.ActiveDocument();
    if (!document)
        return;
    QsciScintilla *editor = document->Editor;
    QString name;
    if (editor->hasSelectedText()) {
        name = editor->selectedText();
    } else {
        int line = 0, index = 0;
        editor->getCursorPosition(&line, &index);
        QString text = editor->text(line);
        // Trailing line-end characters are dropped so a name ending the line does not take \r or
        // \n with it.
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        name = FileNameAtCursor(text, index); // both count characters
    }
    // Only an existing regular file is opened; an empty name, a folder or a missing path falls
    // through to the module lookup.
    const QString path = name.isEmpty() ? QString() : ResolveNameAtCursor(document->FileName(), name);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        form.OpenDocument(path, false, 0);
        return;
    }
    // A Perl module name (File::Spec, "use CGI;") opens the module's file from @INC.
    if (TPerlToolCommands *tools = form.Part<TPerlToolCommands>())
        tools->OpenModuleAtCursor();
}

} // namespace

void RegisterFileCommands(TCustomMainForm &form)
{
    TCustomMainForm *f = &form;
    auto withDocument = [f](auto body) {
        return [f, body] {
            if (TEditorForm *document = f->ActiveDocument())
                body(document);
        };
    };

    form.Wire("acOpenFile", [f] {
        for (const QString &name : f->AskOpenFileNames())
            f->OpenDocument(name, false, 0);
    });
    form.Wire("acReload", withDocument([](TEditorForm *d) { d->ReloadWithPrompt(); }));
    form.Wire("acSave", withDocument([](TEditorForm *d) { d->Save(false); }));
    form.Wire("acSaveAs", withDocument([](TEditorForm *d) { d->SaveAs(); }));
    form.Wire("acSaveCopy", withDocument([](TEditorForm *d) { d->SaveCopy(); }));
    form.Wire("acSaveAll", [f] { f->SaveAll(); });
    // Goes through QWidget::close, so the sub-window's close handling runs and may refuse; no
    // current window means nothing happens.
    form.Wire("acClose", [f] {
        if (QMdiSubWindow *window = f->MdiArea()->currentSubWindow())
            window->close();
    });
    form.Wire("acCloseAll", [f] { f->CloseAll(); });
    form.Wire("acCloseOther", [f] { f->CloseOther(); });
    // The action is captured per command; its data, set from the table's tag, is the format code
    // SetLineFormat receives.
    for (const char *name : {"acFormatWin", "acFormatUnix", "acFormatMac"}) {
        QAction *action = form.Action(QLatin1String(name));
        form.Wire(name, withDocument([action](TEditorForm *d) { d->SetLineFormat(action->data().toInt()); }));
    }
    for (const char *name : {"acEncodeAnsi", "acEncodeUtf8", "acEncodeUtf16le", "acEncodeUtf16be"}) {
        QAction *action = form.Action(QLatin1String(name));
        form.Wire(name, withDocument([action](TEditorForm *d) { d->SetEncoding(action->data().toInt()); }));
    }
    // Qt has already toggled the check mark when the handler runs.
    QAction *bom = form.Action(QStringLiteral("acEncodeWithBOM"));
    form.Wire("acEncodeWithBOM", withDocument([bom](TEditorForm *d) { d->SetWithBom(bom->isChecked()); }));
    // Connected after the Wire calls above, and Qt runs slots in connection order, so the check
    // marks are refreshed after the document has changed.
    for (const char *name : {"acFormatWin", "acFormatUnix", "acFormatMac", "acEncodeAnsi", "acEncodeUtf8",
                             "acEncodeUtf16le", "acEncodeUtf16be", "acEncodeWithBOM"})
        QObject::connect(form.Action(QLatin1String(name)), &QAction::triggered, f, [f] { f->RefreshFormatChecks(); });
    form.Wire("acOpenFileAtCursor", [f] { ExecOpenFileAtCursor(*f); });
    // Uses close(), so the window's closeEvent runs before anything ends.
    form.Wire("acExit", [f] { f->close(); });
}
