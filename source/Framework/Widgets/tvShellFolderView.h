#pragma once

#include "tvShellFolderModel.h"

#include <QPointer>
#include <QTreeView>

#include <functional>

class QMenu;
class QUrl;

// A view of the local file system for the explorers: a folder tree, a tree of folders and files
// with file details, or the file list of one folder. Files pass the file-type filter of
// tvExplorerFilter; the folders are watched, so the view follows changes made elsewhere.
// Its small context menu only opens, copies the path or shows the item in the desktop's file
// manager: nothing in it changes files.
class TShellFolderView : public QTreeView
{
    Q_OBJECT
public:
    explicit TShellFolderView(TShellViewMode mode, QWidget *parent = nullptr);

    TShellViewMode Mode() const { return m_filter->Mode(); }
    // The folder whose contents are listed; empty shows the top of the file system.
    void SetRootFolder(const QString &path);
    QString RootFolder() const { return m_root; }
    void SetMaskText(const QString &text);
    QString MaskText() const { return m_filter->MaskText(); }
    // Reads the folders afresh (the current root and filter stay).
    void Rebuild();

    // The item's full path; empty for an invalid index. Indexes are the view's.
    QString FilePath(const QModelIndex &index) const;
    // The view index of a path, invalid when the path is not listed (or not read yet).
    QModelIndex IndexOf(const QString &path) const;
    // Whether the path is shown: known to the view and below the folder it lists.
    bool IsListed(const QString &path) const;
    QString CurrentPath() const { return FilePath(currentIndex()); }
    // Makes the item current, expanding its parents, and scrolls it into view.
    bool SelectPath(const QString &path);

    // Double-click or "Open" on a regular file asks for it to be opened (fileOpenRequested).
    void OpenItem(const QModelIndex &index);

    void SetContextMenuEnabled(bool on);
    bool ContextMenuEnabled() const { return m_contextMenuEnabled; }
    // Builds the item menu the view shows on a right click; the caller owns it.
    QMenu *CreateItemMenu(const QModelIndex &index);
    // How "Show in File Manager" reaches the desktop (default: QDesktopServices).
    using TUrlOpener = std::function<void(const QUrl &url)>;
    void SetUrlOpener(TUrlOpener opener) { m_urlOpener = std::move(opener); }

    TShellItemModel *SourceModel() const { return m_model; }
    TShellFilterModel *FilterModel() const { return m_filter; }

signals:
    void fileOpenRequested(const QString &path);
    void currentPathChanged(const QString &path);
    void rootFolderChanged(const QString &path);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void showHeaderMenu(const QPoint &pos);
    void applyRootIndex();

    TShellItemModel *m_model;    // child; replaced by Rebuild
    TShellFilterModel *m_filter; // child
    QString m_root;
    bool m_contextMenuEnabled = true;
    TUrlOpener m_urlOpener;
};
