#pragma once

#include "Documents/IDocumentHost.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

class QAction;
class QMdiArea;
class QStackedWidget;
class QObject;
struct QMetaObject;
class QsciScintilla;
class TEditorConfiguration;
class TRemoteFileService;
class TServices;
class TToolWindows;
struct TKeymapEntry;

// What a command unit needs from the main window: the command table, the documents, the tool
// windows and the shared editor state. The main window implements it; command units and the
// windows they open see only this, never the main window's class. Every call happens on the GUI
// thread.
class ICommandHost : public IDocumentHost
{
public:
    // The window itself: parent of dialogs and of the units' helper objects.
    virtual QMainWindow *Window() = 0;
    // The product's name ("Ambrix"): the window's caption while no document or preview changes
    // it, the title of the about box.
    virtual QString ProductName() const = 0;
    // The program's services; they outlive the window.
    virtual TServices &Services() const = 0;

    // Commands. Wire connects a command to its handler; only commands the table marks as wired
    // may be connected.
    virtual QAction *Action(const QString &name) const = 0;
    virtual QList<QAction *> Actions() const = 0; // in table order
    virtual void Wire(const char *name, std::function<void()> handler) = 0;

    // Documents
    virtual TEditorForm *ActiveDocument() const = 0;
    virtual QsciScintilla *ActiveEditor() const = 0;
    virtual QList<TEditorForm *> Documents() const = 0; // window (creation) order
    virtual TEditorForm *OpenDocument(const QString &fileName, bool isNew, int line) = 0;
    // A file already downloaded to localFile, opened as the remote document (account, remotePath).
    virtual TEditorForm *OpenRemoteDocument(const QString &localFile, const QString &remotePath,
                                            const QUuid &account) = 0;
    virtual QMdiArea *MdiArea() const = 0;
    // The centre of the window: the document area first; a preview (browser or print) shows
    // there in its place.
    virtual QStackedWidget *CentreStack() const = 0;
    // The file the interpreter or a preview must use for the active document (empty without one).
    virtual QString PrepareRunFile() = 0;
    // The folder run copies of unsaved documents go to; the project explorer supplies it.
    virtual void SetDocumentRootProvider(std::function<QString()> provider) = 0;
    virtual QString DocumentRoot() const = 0;
    virtual QStringList AskOpenFileNames() = 0;
    // Where the file and folder dialogs start (Open, Save As, Find in Files, a new project): the
    // active project's local folder, else the folder last used (lastUsed when the caller keeps
    // its own), else the home folder; never the program's own folder.
    virtual QString DialogFolder(const QString &lastUsed = QString()) const = 0;
    virtual void UseDialogFolder(const QString &folder) = 0;

    // Window state
    virtual void SetPreviewMode(bool on) = 0;
    // Hourglass cursor and no redraw between the two; they nest.
    virtual void BeginScreenUpdate() = 0;
    virtual void EndScreenUpdate() = 0;
    virtual bool PreviewMode() const = 0;
    virtual void OpenUrl(const QString &target) = 0;
    // A passing note in the status bar, beside the document's items, for that many milliseconds.
    virtual void ShowStatusMessage(const QString &text, int milliseconds) = 0;
    virtual TToolWindows *ToolWindows() const = 0;
    virtual TEditorConfiguration &EditorConfiguration() const = 0;
    virtual TRemoteFileService &RemoteFileService() const = 0;

    // Key map ("keymapping.dat") and the automatic-save timer, for the options dialog.
    virtual QList<TKeymapEntry> KeymapEntries() const = 0;
    virtual void ApplyKeymapEntries(const QList<TKeymapEntry> &entries) = 0;
    virtual void LoadKeymap() = 0;
    virtual TResult<void> SaveKeymap() = 0; // fails when the key map could not be written
    virtual void ApplyAutoSaveOptions() = 0;

    // The units' long-lived windows and helpers (the explorers, the run commands, ...), at most
    // one of each class, found by their class. The host does not own them; a destroyed part is
    // no longer found.
    virtual void AddPart(QObject *part) = 0;
    virtual QObject *Part(const QMetaObject &type) const = 0;
    template <class T> T *Part() const { return static_cast<T *>(Part(T::staticMetaObject)); }

    // Runs f (in receiver's context) when a preview must close because the window closes, and
    // when the window has passed its close queries and is about to go.
    virtual void OnPreviewCloseRequested(QObject *receiver, std::function<void()> f) = 0;
    virtual void OnShuttingDown(QObject *receiver, std::function<void()> f) = 0;
};

// Brackets work that opens many windows: hourglass cursor and no redraw until it ends.
class TScreenUpdateGuard
{
public:
    explicit TScreenUpdateGuard(ICommandHost *form) : m_form(form) { m_form->BeginScreenUpdate(); }
    ~TScreenUpdateGuard() { m_form->EndScreenUpdate(); }
    TScreenUpdateGuard(const TScreenUpdateGuard &) = delete;
    TScreenUpdateGuard &operator=(const TScreenUpdateGuard &) = delete;

private:
    ICommandHost *m_form;
};
