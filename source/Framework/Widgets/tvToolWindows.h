#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMainWindow;
class TDockableForm;

// The dockable tool windows of the main window and their saved layout ("docking.dat":
// the main window's own saved state). A tool window whose feature has not landed yet is an
// empty TDockableForm; the feature later puts its content into it.
class TToolWindows : public QObject
{
    Q_OBJECT
public:
    // Names, in creation order: object names in the layout and the View command that shows each.
    struct TEntry { const char *Name; const char *Title; const char *Command; };
    static const QList<TEntry> &Entries();

    explicit TToolWindows(QMainWindow *window);

    void CreateToolWindows();
    TDockableForm *Find(const QString &name) const;
    TDockableForm *ForCommand(const QString &command) const;
    QList<TDockableForm *> All() const;

    // UserFolder + "docking.dat" when it exists, else DataFolder + "docking.dat".
    static QString LayoutFileToLoad();
    static QString LayoutFileToSave(); // always UserFolder
    bool LoadDockingLayout();
    bool SaveDockingLayout() const;

    // Preview mode hides every tool window and afterwards brings back those that were shown.
    void HideForPreview();
    void RestoreAfterPreview();
    // Shows form now, or when the preview ends if a preview hides the tool windows now.
    void ShowWhenPreviewEnds(TDockableForm *form);

private:
    QMainWindow *m_window;
    QList<QPointer<TDockableForm>> m_forms; // children of the main window
    QList<QPointer<TDockableForm>> m_hiddenForPreview;
    bool m_previewing = false;
};
