/*
 * Two models for the explorers. TShellItemModel extends the file-system model with attributes,
 * access time, creation time and path columns, and replaces the type text for file types the
 * program names itself. TShellFilterModel sits on top of it: it hides rows by view mode, root
 * folder and mask text, and sorts folders first with natural name order as the tie-breaker. The
 * filter's setters re-run filtering only when a value changes.
 */
#include "tvShellFolderModel.h"

#include "util/tvExplorerFilter.h"
#include "util/tvFileTypeNames.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QLocale>

TShellItemModel::TShellItemModel(QObject *parent)
    : QFileSystemModel(parent)
{
    // Hidden and system entries are listed, and the "." and ".." entries are left out.
    setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // Symbolic links are shown as what they are; resolving them would make paths leave the root.
    setResolveSymlinks(false);
    setReadOnly(true);
}

int TShellItemModel::columnCount(const QModelIndex &parent) const
{
    // Only column-0 items have children, as in a tree model, and those children have all eight
    // columns.
    return parent.column() > 0 ? 0 : colCount;
}

QString TShellItemModel::AttributeText(const QFileInfo &info)
{
    QString text;
    // The first character is "l" for a link, "d" for a folder and "-" otherwise; links are tested
    // first, so a link to a folder shows "l".
    text += info.isSymLink() ? QLatin1Char('l') : info.isDir() ? QLatin1Char('d') : QLatin1Char('-');
    const QFile::Permissions p = info.permissions();
    const QFile::Permission bits[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                      QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                      QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
    const char letters[] = "rwxrwxrwx";
    // Each permission bit gives its letter or "-". For example, a folder with mode 755 gives
    // "drwxr-xr-x".
    for (int i = 0; i < 9; ++i)
        text += p.testFlag(bits[i]) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

QVariant TShellItemModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && index.column() == colType && role == Qt::DisplayRole) {
        // Ambrix's own names for the files it edits come before the MIME database's.
        const QFileInfo info = fileInfo(index.siblingAtColumn(colName));
        if (!info.isDir() && !info.isSymLink())
            if (const QString own = OwnFileTypeName(info.fileName()); !own.isEmpty())
                return own;
    }
    // Columns below colAttributes, apart from the overridden type text, come from the base model.
    if (!index.isValid() || index.column() < colAttributes)
        return QFileSystemModel::data(index, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    if (role != Qt::DisplayRole)
        return QVariant();
    const QFileInfo info = fileInfo(index.siblingAtColumn(colName));
    switch (index.column()) {
    case colAttributes:
        return AttributeText(info);
    case colAccessed:
        return QLocale().toString(info.lastRead(), QLocale::ShortFormat);
    case colCreated: {
        const QDateTime born = info.birthTime();
        // A creation time is not recorded on every file system; an invalid one shows as empty.
        return born.isValid() ? QLocale().toString(born, QLocale::ShortFormat) : QString();
    }
    case colPath:
        return QDir::toNativeSeparators(info.absoluteFilePath());
    default:
        return QVariant();
    }
}

QVariant TShellItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case colName: return QStringLiteral("Name");
        case colSize: return QStringLiteral("Size");
        case colType: return QStringLiteral("Type");
        case colModified: return QStringLiteral("Modified");
        case colAttributes: return QStringLiteral("Attributes");
        case colAccessed: return QStringLiteral("Accessed");
        case colCreated: return QStringLiteral("Created");
        case colPath: return QStringLiteral("Path");
        default: break;
        }
    }
    // The extra columns align their headers left like their cells; every other header request goes
    // to the base.
    if (section >= colAttributes && orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QFileSystemModel::headerData(section, orientation, role);
}

// ---- filter and sort ----

TShellFilterModel::TShellFilterModel(TShellViewMode mode, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_mode(mode)
{
    // Dynamic filtering re-sorts and re-filters as the file-system model loads folders in the
    // background.
    setDynamicSortFilter(true);
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void TShellFilterModel::SetMaskText(const QString &text)
{
    // Each setter returns early on an unchanged value, which avoids a full re-filter of the view.
    if (text == m_maskText)
        return;
    m_maskText = text;
    invalidateFilter();
}

void TShellFilterModel::SetRootPath(const QString &path)
{
    // Cleaning the path makes "/a/b/" and "/a/b" equal, matching the cleaned paths compared in
    // filterAcceptsRow.
    const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(path);
    if (clean == m_rootPath)
        return;
    m_rootPath = clean;
    invalidateFilter();
}

void TShellFilterModel::SetShowNothing(bool on)
{
    if (on == m_showNothing)
        return;
    m_showNothing = on;
    invalidateFilter();
}

bool TShellFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // This hides everything, including the ancestors of the root path.
    if (m_showNothing)
        return false;
    const auto *model = qobject_cast<const QFileSystemModel *>(sourceModel());
    // On any other source model, all rows are accepted.
    if (!model)
        return true;
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    if (model->isDir(index)) {
        if (m_mode != svmFiles)
            return true;
        // Only the folders inside the listed folder go; the way down to it stays.
        return QDir::cleanPath(model->filePath(sourceParent)) != m_rootPath;
    }
    // In folder mode no file passes; in the other modes the mask text decides.
    if (m_mode == svmFolders)
        return false;
    return ExplorerFilterAccepts(model->fileName(index), false, m_maskText);
}

bool TShellFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!model)
        return QSortFilterProxyModel::lessThan(left, right);
    // Folders stay together ahead of the files, whatever the column.
    const bool leftDir = model->isDir(left);
    const bool rightDir = model->isDir(right);
    if (leftDir != rightDir)
        return sortOrder() == Qt::AscendingOrder ? leftDir : rightDir;

    const QCollator &collator = m_collator;
    const QString leftName = model->fileName(left);
    const QString rightName = model->fileName(right);
    const auto byName = [&] { return collator.compare(leftName, rightName) < 0; };

    switch (left.column()) {
    case TShellItemModel::colSize:
        // Sizes that differ decide the order; equal sizes fall back to the name.
        if (model->size(left) != model->size(right))
            return model->size(left) < model->size(right);
        return byName();
    case TShellItemModel::colType: {
        // By extension, so that the files of one kind sit together.
        const int order = collator.compare(ExplorerFilterExtension(leftName), ExplorerFilterExtension(rightName));
        return order != 0 ? order < 0 : byName();
    }
    case TShellItemModel::colModified:
        if (model->lastModified(left) != model->lastModified(right))
            return model->lastModified(left) < model->lastModified(right);
        return byName();
    case TShellItemModel::colName:
        return byName();
    default: {
        // The remaining columns compare their display text, with ties broken by name.
        const int order = collator.compare(left.data().toString(), right.data().toString());
        return order != 0 ? order < 0 : byName();
    }
    }
}
