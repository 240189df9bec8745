/*
 * Wires the template commands of the host. New shows the template chooser modally, Save As
 * Template saves the active document under a template name, Insert Entity opens a non-modal entity
 * chooser, and Convert Tag Case runs the tag-case dialog on the active editor. Each handler
 * captures the host pointer and asks it for the current document or editor when it runs. Save As
 * Template and Convert Tag Case do nothing without one.
 */
#include "Templates/tvTemplateCommands.h"

#include "Documents/tvEditorForm.h"
#include "Host/ICommandHost.h"
#include "Widgets/tvDialogForm.h"
#include "Templates/tvCharmapForm.h"
#include "Templates/tvSaveAsTemplate.h"
#include "Templates/tvTagCaseForm.h"
#include "Templates/tvTemplateForm.h"
#include "util/tvPaths.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

void RegisterTemplateCommands(ICommandHost &form)
{
    ICommandHost *f = &form;
    form.Wire("acNewFile", [f] {
        // The QPointer becomes null if the window is destroyed, so the opener skips the open once
        // the host is gone.
        const QPointer<QMainWindow> window(f->Window());
        ShowModalDialog(std::make_unique<TTemplateForm>(TemplateFolder(), [f, window](const QString &path) {
            if (window) // the host is the window
                f->OpenDocument(path, true, 0);
        }));
    });
    form.Wire("acSaveAsTemplate", [f] {
        if (TEditorForm *document = f->ActiveDocument())
            TSaveAsTemplate::Execute(*document, TemplateFolder());
    });
    form.Wire("acInsertEntity", [f] {
        // A child of the main window, so it goes with it; closing it destroys it earlier.
        auto *chooser = new TCharmapForm(DataFolder() + QStringLiteral("htmlentity.dat"),
                                         [f] { return f->ActiveDocument(); }, f->Window());
        chooser->show();
    });
    form.Wire("acConvertTagCase", [f] {
        if (QsciScintilla *editor = f->ActiveEditor())
            ShowModalDialog(std::make_unique<TTagCaseForm>(editor));
    });
}
