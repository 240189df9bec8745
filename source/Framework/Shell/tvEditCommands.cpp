/*
 * Connects the edit, bookmark and insert commands to the active editor or document. Each handler
 * looks up the active document or editor when it runs, not when it is wired, and does nothing
 * without one. Word wrap stores the option in the editor configuration and then applies the wrap
 * mode to every open document, not only the active one. Inserting a colour fills the colour
 * dialog's custom slots from a fixed table before each prompt.
 */
#include "tvCommandHandlers.h"

#include "Documents/tvEditorForm.h"
#include "tvCustomMainForm.h"
#include "editor/tvEditorConfiguration.h"
#include "ini/TColor.h"
#include "util/TStringUtils.h"
#include "Widgets/IPrompter.h"

#include <QAction>
#include <QColorDialog>

#include <Qsci/qsciscintilla.h>

namespace {

// The custom colours the colour dialog offers, given as BBGGRR.
constexpr unsigned cCustomColors[16] = {0x9494FE, 0xFF9595, 0x0968F7, 0x76B04F, 0x0686F9, 0xFCD703,
                                        0x0DF229, 0x0F6FF0, 0x26D938, 0x16E9D9, 0x4322DD, 0xFF0000,
                                        0xFC03F5, 0xDEE916, 0x01FEF1, 0xC13EAA};

// Without an active document no dialog is shown; a cancelled dialog inserts nothing, otherwise the
// colour goes in as HTML text at the document.
void ExecInsertColor(TCustomMainForm &form)
{
    TEditorForm *document = form.ActiveDocument();
    if (!document)
        return;
    for (int i = 0; i < 16; ++i) {
        const unsigned bgr = cCustomColors[i];
        // The lowest byte of each entry is red, the next green and the third blue, matching the
        // table's byte order; custom colours are static in QColorDialog, so every colour dialog in
        // the process sees them.
        QColorDialog::setCustomColor(i, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    }
    // The dialog opens on pure green (0, 255, 0).
    const std::optional<QColor> color = Prompter().ChooseColor(&form, QColor(0, 255, 0));
    if (!color)
        return;
    // QColor channels are already 0 to 255, so the narrowing to uint8_t loses nothing.
    document->InsertText(TStringUtils::ColorToHtml(RGBColor(uint8_t(color->red()), uint8_t(color->green()),
                                                            uint8_t(color->blue()))));
}

void ExecWordWrap(TCustomMainForm &form, bool on)
{
    // The configuration keeps the checked state; then each open document's editor is switched at
    // once.
    form.EditorConfiguration().SetState(eoWordWrap, on);
    for (TEditorForm *document : form.Documents())
        document->Editor->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

} // namespace

void RegisterEditCommands(TCustomMainForm &form)
{
    // The handlers capture the form's address; Wire connects them with the form as context, so
    // they are destroyed with it.
    TCustomMainForm *f = &form;
    // Turns a parameterless QsciScintilla member into a handler that calls it on whichever editor
    // is active when triggered.
    auto onEditor = [f](void (QsciScintilla::*method)()) {
        return [f, method] {
            if (QsciScintilla *editor = f->ActiveEditor())
                (editor->*method)();
        };
    };
    // Same for TEditorForm: body gets the active document, if any; generic, so each body lambda
    // keeps its own type.
    auto withDocument = [f](auto body) {
        return [f, body] {
            if (TEditorForm *document = f->ActiveDocument())
                body(document);
        };
    };

    form.Wire("acUndo", onEditor(&QsciScintilla::undo));
    form.Wire("acRedo", onEditor(&QsciScintilla::redo));
    form.Wire("acCut", onEditor(&QsciScintilla::cut));
    form.Wire("acCopy", onEditor(&QsciScintilla::copy));
    form.Wire("acPaste", onEditor(&QsciScintilla::paste));
    // selectAll takes an argument, so it cannot go through onEditor, which accepts only
    // parameterless members.
    form.Wire("acSelectAll", [f] {
        if (QsciScintilla *editor = f->ActiveEditor())
            editor->selectAll(true);
    });
    form.Wire("acCutAppend", withDocument([](TEditorForm *d) { d->CutAppend(); }));
    form.Wire("acCopyAppend", withDocument([](TEditorForm *d) { d->CopyAppend(); }));
    form.Wire("acIndent", withDocument([](TEditorForm *d) { d->Indent(); }));
    form.Wire("acOutdent", withDocument([](TEditorForm *d) { d->Unindent(); }));
    form.Wire("acToggleCommentLines", withDocument([](TEditorForm *d) { d->ToggleComment(); }));
    // Looked up once here; when the handler runs Qt has already flipped the check mark, so
    // isChecked is the new state.
    QAction *wrap = form.Action(QStringLiteral("acWordWrap"));
    form.Wire("acWordWrap", [f, wrap] { ExecWordWrap(*f, wrap->isChecked()); });

    form.Wire("acToggleBookmark", withDocument([](TEditorForm *d) { d->ToggleBookmark(); }));
    form.Wire("acNextBookmark", withDocument([](TEditorForm *d) { d->NextBookmark(); }));
    form.Wire("acPreviousBookmark", withDocument([](TEditorForm *d) { d->PreviousBookmark(); }));
    form.Wire("acRemoveBookmarks", withDocument([](TEditorForm *d) { d->RemoveBookmarks(); }));

    form.Wire("acInsertColor", [f] { ExecInsertColor(*f); });
    form.Wire("acInsertDate", withDocument([](TEditorForm *d) { d->InsertDateTime(); }));
}
