#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QSplitter;
class QToolBar;
class TFileFilterBox;
class TShellFolderView;

// "File Explorer": a folder tree of the local disks above the file list of the chosen folder;
// double-clicking a file opens it as a document. The list starts in the folder it showed last.
class TFileExplorerForm : public QWidget
{
    Q_OBJECT
public:
    using TDocumentOpener = std::function<void(const QString &fileName)>;
    explicit TFileExplorerForm(TDocumentOpener openDocument, QWidget *parent = nullptr);
    ~TFileExplorerForm() override;

    // The folder the file list shows; the tree follows it.
    void ShowFolder(const QString &folder);
    QString CurrentFolder() const;
    // Where the list starts: the last folder when it still exists, else the documents folder.
    static QString StartFolder(const QString &lastPath);

    // Toggles the check mark and the context menus of both views.
    void ExecContextMenu();
    void FilterEditChange();
    // Remembers the list's folder as the last folder (also done on every change of folder).
    void StoreLastPath();

    QToolBar *ToolBar;
    QAction *acContextMenu;
    QSplitter *Splitter1;
    TShellFolderView *LocalTreeView;
    TShellFolderView *LocalListView;
    TFileFilterBox *FilterEdit;

private:
    TDocumentOpener m_openDocument;
};
