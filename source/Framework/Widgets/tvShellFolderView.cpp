/*
 * A tree view over a TShellItemModel seen through a TShellFilterModel, configured per view mode.
 * SetRootFolder and Rebuild both end in applyRootIndex, which keeps the filter's root, the model's
 * watched root and the view's root index in step. Activation and the item menu emit
 * fileOpenRequested for ordinary files only. Header and item menus are built on demand.
 */
#include "tvShellFolderView.h"

#include "util/tvExplorerFilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>

TShellFolderView::TShellFolderView(TShellViewMode mode, QWidget *parent)
    : QTreeView(parent)
    , m_model(new TShellItemModel(this))
    , m_filter(new TShellFilterModel(mode, this))
{
    // The view reads only the filter, so indexes from the view must be mapped to the source before
    // any model call.
    m_filter->setSourceModel(m_model);
    setModel(m_filter);
    setSortingEnabled(true);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Folder mode shows only names, without a header, sorted by name.
    if (mode == svmFolders) {
        for (int column = TShellItemModel::colSize; column < TShellItemModel::colCount; ++column)
            setColumnHidden(column, true);
        setHeaderHidden(true);
        sortByColumn(TShellItemModel::colName, Qt::AscendingOrder);
    } else {
        // Listed by file type; the remaining details can be switched on from the header's menu.
        for (int column : {TShellItemModel::colAccessed, TShellItemModel::colCreated, TShellItemModel::colPath})
            setColumnHidden(column, true);
        sortByColumn(TShellItemModel::colType, Qt::AscendingOrder);
        header()->setSectionResizeMode(TShellItemModel::colName, QHeaderView::Interactive);
        setColumnWidth(TShellItemModel::colName, 200);
        header()->setContextMenuPolicy(Qt::CustomContextMenu);
        // The header menu exists only in the modes that show detail columns.
        connect(header(), &QWidget::customContextMenuRequested, this, &TShellFolderView::showHeaderMenu);
    }
    if (mode == svmFiles) {
        setRootIsDecorated(false);
        // File mode lists one flat level with no expand arrows.
        setItemsExpandable(false);
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &TShellFolderView::OpenItem);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit currentPathChanged(FilePath(current)); });
}

void TShellFolderView::SetRootFolder(const QString &path)
{
    // The path is made absolute and cleaned before comparing. The root index is re-applied even
    // when the path is unchanged, so a folder created since then is picked up.
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool changed = clean != m_root;
    m_root = clean;
    applyRootIndex();
    if (changed)
        emit rootFolderChanged(m_root);
}

void TShellFolderView::applyRootIndex()
{
    // Without the folder the view would fall back to the top of the file system; it stays empty.
    const bool missing = !m_root.isEmpty() && !QFileInfo(m_root).isDir();
    // The filter learns the root before the model loads it, so rows arriving from the new root are
    // filtered against it.
    m_filter->SetShowNothing(missing);
    m_filter->SetRootPath(m_root);
    m_model->setRootPath(m_root);
    // A missing root, or no root, gets an invalid root index, which shows the model's top level
    // with every row hidden by SetShowNothing.
    setRootIndex(m_root.isEmpty() || missing ? QModelIndex() : m_filter->mapFromSource(m_model->index(m_root)));
}

void TShellFolderView::SetMaskText(const QString &text) { m_filter->SetMaskText(text); }

void TShellFolderView::Rebuild()
{
    // A fresh model reads every folder again instead of trusting what the old one cached.
    TShellItemModel *old = m_model;
    m_model = new TShellItemModel(this);
    // The filter switches to the new model before the old one is deleted, so it never refers to a
    // freed model; the root is then applied again on the new model.
    m_filter->setSourceModel(m_model);
    delete old;
    applyRootIndex();
}

QString TShellFolderView::FilePath(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    // Column 0 is used because only that column's index maps to the item's file path.
    return m_model->filePath(m_filter->mapToSource(index.siblingAtColumn(0)));
}

QModelIndex TShellFolderView::IndexOf(const QString &path) const
{
    const QModelIndex source = m_model->index(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // This yields an invalid index when the path maps to no valid model index.
    return source.isValid() ? m_filter->mapFromSource(source) : QModelIndex();
}

bool TShellFolderView::IsListed(const QString &path) const
{
    const QModelIndex index = IndexOf(path);
    if (!index.isValid())
        return false;
    // The loop walks up the parents until it meets the view's root. If an invalid parent comes
    // first, the item lies outside the root. With no root set, rootIndex is invalid, so every
    // found path counts as listed.
    for (QModelIndex parent = index.parent();; parent = parent.parent()) {
        if (parent == rootIndex())
            return true;
        if (!parent.isValid())
            return false;
    }
}

bool TShellFolderView::SelectPath(const QString &path)
{
    const QModelIndex index = IndexOf(path);
    if (!index.isValid())
        return false;
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

void TShellFolderView::OpenItem(const QModelIndex &index)
{
    const QString path = FilePath(index);
    // Folders and special files (pipes, devices, dangling links) are not documents.
    if (IsOrdinaryFile(path))
        emit fileOpenRequested(path);
}

void TShellFolderView::SetContextMenuEnabled(bool on) { m_contextMenuEnabled = on; }

QMenu *TShellFolderView::CreateItemMenu(const QModelIndex &index)
{
    const QString path = FilePath(index);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ItemMenu"));
    QAction *open = menu->addAction(QStringLiteral("&Open"));
    connect(open, &QAction::triggered, this, [this, index] { OpenItem(index); });
    open->setObjectName(QStringLiteral("acItemOpen"));
    open->setEnabled(IsOrdinaryFile(path));
    QAction *copy = menu->addAction(QStringLiteral("Copy &Path"));
    connect(copy, &QAction::triggered, this,
            [path] { QApplication::clipboard()->setText(QDir::toNativeSeparators(path)); });
    copy->setObjectName(QStringLiteral("acItemCopyPath"));
    copy->setEnabled(!path.isEmpty());
    QAction *show = menu->addAction(QStringLiteral("Show in File Manager"));
    connect(show, &QAction::triggered, this, [this, path] {
        const QFileInfo info(path);
        // A folder opens itself; a file opens the folder that contains it.
        const QUrl url = QUrl::fromLocalFile(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
        // A set URL opener replaces the desktop's default handler.
        if (m_urlOpener)
            m_urlOpener(url);
        else
            QDesktopServices::openUrl(url);
    });
    show->setObjectName(QStringLiteral("acItemShowFolder"));
    show->setEnabled(!path.isEmpty());
    return menu;
}

void TShellFolderView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_contextMenuEnabled) {
        // An ignored event passes on to the parent widget.
        event->ignore();
        return;
    }
    QModelIndex index = indexAt(event->pos());
    // A keyboard request opens the menu for the current item rather than the item under the mouse.
    if (event->reason() == QContextMenuEvent::Keyboard)
        index = currentIndex();
    if (!index.isValid())
        return;
    QMenu *menu = CreateItemMenu(index);
    menu->exec(event->globalPos());
    // exec blocks until the menu closes, so the menu can be deleted at once.
    delete menu;
}

void TShellFolderView::showHeaderMenu(const QPoint &pos)
{
    QMenu menu(this);
    // The list starts at colSize, so the Name column cannot be hidden from this menu.
    for (int column = TShellItemModel::colSize; column < TShellItemModel::colCount; ++column) {
        QAction *action = menu.addAction(m_model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool on) { setColumnHidden(column, !on); });
    }
    menu.exec(header()->mapToGlobal(pos));
}
