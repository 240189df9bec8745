#pragma once

#include <QCollator>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

// The local file system with the columns of the explorers' report view. The first four columns
// are the file-system model's own (and follow its change notification); the others are read from
// the file when asked for.
class TShellItemModel : public QFileSystemModel
{
    Q_OBJECT
public:
    enum TColumn { colName, colSize, colType, colModified, colAttributes, colAccessed, colCreated, colPath, colCount };

    explicit TShellItemModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "drwxr-xr-x" style: kind, then read, write and execute for owner, group and others.
    static QString AttributeText(const QFileInfo &info);
};

// Which items a shell view lists; the file-type filter applies to files in every mode.
enum TShellViewMode {
    svmTree,    // folders and files, folders expandable
    svmFolders, // folders only
    svmFiles    // the files of one folder, no folders
};

// Filters and sorts a TShellItemModel for one view.
class TShellFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    TShellFilterModel(TShellViewMode mode, QObject *parent = nullptr);

    TShellViewMode Mode() const { return m_mode; }
    QString MaskText() const { return m_maskText; }
    void SetMaskText(const QString &text); // re-filters at once
    // The folder the view shows; in file mode only its folders are hidden (the folder itself and
    // its ancestors must stay in the model for the view to stand on it).
    void SetRootPath(const QString &path);
    // Hides every item: the view's folder does not exist, and its parent's contents are no stand-in.
    void SetShowNothing(bool on);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    TShellViewMode m_mode;
    QString m_maskText = QStringLiteral("*.*");
    QString m_rootPath;
    bool m_showNothing = false;
    QCollator m_collator; // natural order: "file2" before "file10"
};
