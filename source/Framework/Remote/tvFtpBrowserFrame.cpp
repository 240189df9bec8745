/*
 * Builds a panel with a tree of remote entries above a read-only transfer log, and owns the remote
 * session, its log model and its keep-alive. ShowListing replaces the rows with a parsed listing;
 * each row keeps its kind, size and date in item data roles so that sorting and callers can read
 * them back. Rows sort through TFtpViewItem, which calls RemoteViewCompare, with the direction
 * held in one global shared by every frame. Commands sent to the session are tracked by Then,
 * which keys a callback on the command id; OnCommandFinished runs it and, on an error, fails every
 * callback still waiting. In-place renaming runs from BeginRename through the itemChanged signal
 * to a Rename command.
 */
#include "tvFtpBrowserFrame.h"

#include "ftp/TAnyRemoteSession.h"
#include "ftp/TFtpKeepAlive.h"
#include "ftp/TFtpTransferLog.h"
#include "util/tvFileTypeNames.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Shared by every frame in the program. A column click in one frame flips it, so the next Sort in
// any other frame also uses the new direction.
bool g_sortAscending = true;

// Rows sort by the frame's rule instead of the plain text order.
class TFtpViewItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Qt calls this while sortItems runs. When no sort column is set yet, the view reports -1, and
    // the Name column is used instead.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return TFtpBrowserFrame::RemoteViewCompare(*this, other, column < 0 ? 0 : column) < 0;
    }
};

// Reduces a difference to -1, 0 or 1, so the ±2 kind adjustment in RemoteViewCompare always
// outweighs the column's own result.
int Sign(qint64 value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Compares case-insensitively by upper-casing both texts, clipped to -1, 0 or 1: "abc" against
// "ABD" gives -1.
int CompareTexts(const QString &a, const QString &b) { return Sign(QString::compare(a.toUpper(), b.toUpper())); }

QIcon FolderIcon() { return QApplication::style()->standardIcon(QStyle::SP_DirIcon); }

// Guesses the MIME type from the extension alone, because the file is remote and its content is
// not at hand. Uses the theme's icon for that type, or the style's generic file icon when the
// theme has none.
QIcon FileIcon(const QString &name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QIcon themed = QIcon::fromTheme(type.iconName());
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

TFtpBrowserFrame::TFtpBrowserFrame(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FtpBrowser"));
    RemoteView = new QTreeWidget(this);
    RemoteView->setObjectName(QStringLiteral("RemoteView"));
    RemoteView->setRootIsDecorated(false);
    RemoteView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RemoteView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RemoteView->setUniformRowHeights(true);
    RemoteView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date Modified"),
                                 QStringLiteral("Permissions"), QStringLiteral("Type")});
    RemoteView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    RemoteView->header()->setSectionsClickable(true);
    // Header clicks go to RemoteViewColumnClick instead of the view's built-in sorting, so that
    // each click toggles the shared direction.
    connect(RemoteView->header(), &QHeaderView::sectionClicked, this, &TFtpBrowserFrame::RemoteViewColumnClick);
    // itemChanged fires for every change to an item. RemoteViewEdited acts only on the row being
    // renamed, and the frame's own changes block signals.
    connect(RemoteView, &QTreeWidget::itemChanged, this, &TFtpBrowserFrame::RemoteViewEdited);

    TransferLog = new QPlainTextEdit(this);
    TransferLog->setObjectName(QStringLiteral("TransferLog"));
    TransferLog->setReadOnly(true);
    TransferLog->setMinimumHeight(50);
    TransferLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TransferLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(RemoteView);
    Splitter->addWidget(TransferLog);
    Splitter->setChildrenCollapsible(false);
    // With stretch factors of 3 to 1, the list gets three quarters of any extra height.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);

    m_log = new TFtpTransferLog(this);
    // The view shows only what the log model reports through this signal, so ClearLog has to empty
    // both the model and the view.
    connect(m_log, &TFtpTransferLog::LineAdded, TransferLog, &QPlainTextEdit::appendPlainText);
    FtpClient = new TAnyRemoteSession(this);
    FtpClient->setObjectName(QStringLiteral("FtpClient"));
    // Files travel as they are: ASCII mode would give an LF file CR LF breaks on the way down
    // (so that saving it unchanged changed it) and break the byte pairs of UTF-16 text.
    // Listings still go in ASCII mode (the client does that by itself).
    FtpClient->SetTransferType(TFtpTransferType::ttBinary);
    connect(FtpClient, &TRemoteSession::LogLine, m_log, &TFtpTransferLog::Append);
    connect(FtpClient, &TRemoteSession::CommandFinished, this, &TFtpBrowserFrame::OnCommandFinished);
    // The keep-alive starts after the first transfer (listings included) and stops by itself
    // when the connection goes.
    FtpTimer = new TFtpKeepAlive(FtpClient, this);
    FtpTimer->setObjectName(QStringLiteral("FtpTimer"));
}

TFtpBrowserFrame::~TFtpBrowserFrame()
{
    // Neither the keep-alive nor the pending steps may run into a client that is being torn down.
    FtpTimer->Stop();
    disconnect(FtpClient, nullptr, this, nullptr);
    m_pending.clear();
}

QTreeWidgetItem *TFtpBrowserFrame::AddListingItem(const TFtpListItem &entry)
{
    auto *item = new TFtpViewItem();
    item->setText(colName, entry.Name);
    // Only files show a size. A folder's or link's empty text reads as 0 under the Size sort rule,
    // but its listed size still goes into the size role and TotalSize.
    item->setText(colSize, entry.Kind == TFtpItemKind::ikFile ? QString::number(entry.Size) : QString());
    item->setText(colDate, entry.Date.isValid() ? QLocale::system().toString(entry.Date, QLocale::ShortFormat) : QString());
    item->setText(colPermissions, entry.Permissions);
    switch (entry.Kind) {
    case TFtpItemKind::ikFile:
        item->setText(colType, FileTypeName(entry.Name));
        item->setIcon(colName, FileIcon(entry.Name));
        break;
    case TFtpItemKind::ikFolder:
        item->setText(colType, QStringLiteral("Folder"));
        item->setIcon(colName, FolderIcon());
        break;
    case TFtpItemKind::ikLink:
        // A link shows its target in the Type column and gets the folder icon, because the
        // explorer tries to enter a link as a folder on double-click.
        item->setText(colType, QStringLiteral("-> %1").arg(entry.LinkTarget));
        item->setIcon(colName, FolderIcon());
        break;
    }
    item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(colName, cKindRole, int(entry.Kind));
    item->setData(colName, cSizeRole, entry.Size);
    item->setData(colName, cDateRole, entry.Date);
    m_totalSize += entry.Size;
    // Signals are blocked so that adding the row is not taken for an edit by RemoteViewEdited.
    const QSignalBlocker blocker(RemoteView); // not an edit
    RemoteView->addTopLevelItem(item);
    return item;
}

void TFtpBrowserFrame::ClearListing()
{
    // The rename pointer is dropped before the rows are deleted, so that a stale address can never
    // match a later item in RemoteViewEdited.
    m_renaming = nullptr;
    m_entries.clear();
    m_totalSize = 0;
    RemoteView->clear();
}

void TFtpBrowserFrame::ShowListing(const TFtpListing &listing)
{
    // Repainting is off while the rows go in, and the view sorts once at the end through Sort.
    // m_entries keeps the listing's own order whatever the view's sort.
    RemoteView->setUpdatesEnabled(false);
    ClearListing();
    m_entries = listing.Items;
    for (const TFtpListItem &entry : listing.Items)
        AddListingItem(entry);
    RemoteView->setUpdatesEnabled(true);
    Sort();
}

void TFtpBrowserFrame::ShowAsList()
{
    m_report = false;
    // Hides the Size through Type columns, so only Name stays visible.
    for (int column = colSize; column <= colType; ++column)
        RemoteView->setColumnHidden(column, true);
    RemoteView->setHeaderHidden(true);
}

void TFtpBrowserFrame::ShowAsReport()
{
    m_report = true;
    for (int column = colSize; column <= colType; ++column)
        RemoteView->setColumnHidden(column, false);
    RemoteView->setHeaderHidden(false);
}

void TFtpBrowserFrame::LogException(const QString &message)
{
    m_log->Append(TFtpTransferLog::ExceptionLine(message));
}

void TFtpBrowserFrame::ClearLog()
{
    m_log->Clear();
    TransferLog->clear();
}

bool TFtpBrowserFrame::SortAscending() { return g_sortAscending; }

void TFtpBrowserFrame::SetSortAscending(bool ascending) { g_sortAscending = ascending; }

void TFtpBrowserFrame::RemoteViewColumnClick(int column)
{
    // Every click toggles the direction, even on a new column. If Name is sorted ascending, a
    // click on Size sorts Size descending.
    g_sortAscending = !g_sortAscending;
    m_sortColumn = column;
    Sort();
}

void TFtpBrowserFrame::Sort()
{
    // The direction lives in the comparison, so the view always sorts "ascending".
    RemoteView->sortItems(m_sortColumn, Qt::AscendingOrder);
    // The indicator shows the shared direction, because the view itself was told "ascending".
    RemoteView->header()->setSortIndicator(m_sortColumn, g_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    RemoteView->header()->setSortIndicatorShown(true);
}

// Take a folder "b" and a file "a" by Name, ascending. CompareTexts gives 1. Because a is a folder
// and b a file, 2 is subtracted, giving -1, so the folder comes first. In descending order the
// result is negated to 1.
int TFtpBrowserFrame::RemoteViewCompare(const QTreeWidgetItem &a, const QTreeWidgetItem &b, int column)
{
    int result = 0;
    switch (column) {
    case colName:
        result = CompareTexts(a.text(colName), b.text(colName));
        break;
    case colSize:
        // Compares the displayed size text, whose difference is reduced to its sign.
        result = Sign(a.text(colSize).toLongLong() - b.text(colSize).toLongLong());
        break;
    case colDate: {
        // The stored date, not the shown text: the short format drops seconds and may be ambiguous.
        const QDateTime da = a.data(colName, cDateRole).toDateTime();
        const QDateTime db = b.data(colName, cDateRole).toDateTime();
        // An invalid date counts as epoch 0, so in ascending order it sorts before every valid
        // date.
        const qint64 ma = da.isValid() ? da.toMSecsSinceEpoch() : 0;
        const qint64 mb = db.isValid() ? db.toMSecsSinceEpoch() : 0;
        result = Sign(ma - mb);
        break;
    }
    default:
        result = CompareTexts(a.text(column), b.text(column));
        break;
    }
    // Links and folders both count as non-files here.
    const bool aFile = ItemKind(a) == TFtpItemKind::ikFile;
    const bool bFile = ItemKind(b) == TFtpItemKind::ikFile;
    if (aFile && !bFile)
        result += 2;
    else if (!aFile && bFile)
        result -= 2;
    return g_sortAscending ? result : -result;
}

TFtpItemKind TFtpBrowserFrame::ItemKind(const QTreeWidgetItem &item)
{
    // Reads the kind that AddListingItem stored as an int on the Name column.
    return TFtpItemKind(item.data(colName, cKindRole).toInt());
}

QString TFtpBrowserFrame::ItemName(const QTreeWidgetItem &item) { return item.text(colName); }

QList<QTreeWidgetItem *> TFtpBrowserFrame::SelectedItems() const
{
    // In view order, which is what the user sees and what the commands work through.
    QList<QTreeWidgetItem *> selected;
    for (QTreeWidgetItem *item : Items())
        if (item->isSelected())
            selected << item;
    return selected;
}

QList<QTreeWidgetItem *> TFtpBrowserFrame::Items() const
{
    // Top-level rows in their current, sorted view order.
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < RemoteView->topLevelItemCount(); ++i)
        items << RemoteView->topLevelItem(i);
    return items;
}

QTreeWidgetItem *TFtpBrowserFrame::FindItem(const QString &name) const
{
    // Returns the first row whose name matches exactly (case-sensitively), or null.
    for (QTreeWidgetItem *item : Items())
        if (item->text(colName) == name)
            return item;
    return nullptr;
}

QString TFtpBrowserFrame::FileTypeName(const QString &fileName) { return ::FileTypeName(fileName); }

void TFtpBrowserFrame::BeginRename(QTreeWidgetItem *item)
{
    // A null item is ignored; ExecRename passes null when nothing is selected.
    if (!item)
        return;
    m_renaming = item;
    m_renameFrom = item->text(colName);
    {
        const QSignalBlocker blocker(RemoteView);
        // The editable flag is set with signals blocked so that the flag change does not reach
        // RemoteViewEdited. The flag is removed again once the edit commits.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    RemoteView->editItem(item, colName);
}

void TFtpBrowserFrame::RemoteViewEdited(QTreeWidgetItem *item, int column)
{
    // Reacts only to the row that BeginRename started, in its Name column.
    if (item != m_renaming || column != colName)
        return;
    m_renaming = nullptr;
    {
        const QSignalBlocker blocker(RemoteView);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    const QString from = m_renameFrom;
    const QString to = item->text(colName);
    // An unchanged or empty name puts the old text back without sending any command.
    if (to == from || to.isEmpty()) {
        const QSignalBlocker blocker(RemoteView);
        item->setText(colName, from);
        return;
    }
    // The callback captures both names, not the row, because a reload may replace the rows before
    // the server answers.
    Then(FtpClient->Rename(from, to), [this, from, to](bool ok) {
        if (!ok) {
            // The list may have been reloaded meanwhile: find the row by the name it shows.
            if (QTreeWidgetItem *row = FindItem(to)) {
                const QSignalBlocker blocker(RemoteView);
                row->setText(colName, from);
            }
            LogException(FtpClient->ErrorString());
        } else {
            // Keeps Entries() in step with the renamed row.
            for (TFtpListItem &entry : m_entries)
                if (entry.Name == from)
                    entry.Name = to;
        }
        emit Renamed(from, to, ok);
    });
}

int TFtpBrowserFrame::Then(int id, TCommandDone done)
{
    // QMap::insert replaces any earlier callback registered for the same id.
    m_pending.insert(id, std::move(done));
    return id;
}

void TFtpBrowserFrame::OnCommandFinished(int id, bool error)
{
    // take() returns an empty function for an id nobody waits on, so such commands are skipped.
    TCommandDone done = m_pending.take(id);
    // Commands run in queue order, so everything still waiting was queued behind the failed one.
    QList<TCommandDone> dropped;
    if (error) {
        dropped = m_pending.values();
        // The waiting callbacks are moved out and the map is cleared before anything runs. Any
        // Then called from inside these callbacks registers new commands that survive.
        m_pending.clear();
    }
    if (done)
        done(!error);
    for (const TCommandDone &callback : dropped)
        callback(false);
}
