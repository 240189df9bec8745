#pragma once

#include "ftp/TFtpListParser.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TRemoteSession;
class TFtpKeepAlive;
class TFtpTransferLog;

// A remote folder's entries over a transfer log, with the session (FTP, FTP with TLS or SFTP) that fills both and the
// keep-alive that holds its connection open. The explorer window and the project explorer's
// remote view each own one; the frame itself never starts a listing.
class TFtpBrowserFrame : public QWidget
{
    Q_OBJECT
public:
    enum TColumn { colName = 0, colSize = 1, colDate = 2, colPermissions = 3, colType = 4 };
    // Item data roles: the kind marker (TFtpItemKind as int), the listed size, the date.
    static constexpr int cKindRole = Qt::UserRole;
    static constexpr int cSizeRole = Qt::UserRole + 1;
    static constexpr int cDateRole = Qt::UserRole + 2;

    explicit TFtpBrowserFrame(QWidget *parent = nullptr);
    ~TFtpBrowserFrame() override;

    QTreeWidget *RemoteView = nullptr;     // owned (child)
    QSplitter *Splitter = nullptr;         // owned (child)
    QPlainTextEdit *TransferLog = nullptr; // owned (child)
    TRemoteSession *FtpClient = nullptr;   // owned (child); its protocol follows each connection's settings
    TFtpKeepAlive *FtpTimer = nullptr;     // owned (child)

    TFtpTransferLog &Log() const { return *m_log; }

    // Runs 'done' when the client's command 'id' ends. When an earlier command fails, the client
    // drops the commands queued behind it without a word; their 'done' then runs with false too,
    // so a chain of steps always comes to an end. Returns id.
    using TCommandDone = std::function<void(bool ok)>;
    int Then(int id, TCommandDone done);

    // Adds one row for a parsed entry and counts its size into TotalSize.
    QTreeWidgetItem *AddListingItem(const TFtpListItem &entry);
    // Empties the view and TotalSize; the listing kept for Entries() too.
    void ClearListing();
    // Replaces the rows with a whole listing ("." and ".." are never in its Items).
    void ShowListing(const TFtpListing &listing);
    // The entries behind the rows, in listing order.
    const QList<TFtpListItem> &Entries() const { return m_entries; }
    qint64 TotalSize() const { return m_totalSize; }

    void ShowAsList();
    void ShowAsReport();
    bool IsReport() const { return m_report; }

    void LogException(const QString &message);
    void ClearLog();

    // Sorting: one direction for every frame of the program, toggled by each column click.
    int SortColumn() const { return m_sortColumn; }
    static bool SortAscending();
    static void SetSortAscending(bool ascending);
    void RemoteViewColumnClick(int column);
    void Sort();
    // -1, 0 or 1 by the column's rule, then +-2 so that folders and links come before files, and
    // negated as a whole when the shared direction is descending.
    static int RemoteViewCompare(const QTreeWidgetItem &a, const QTreeWidgetItem &b, int column);

    static TFtpItemKind ItemKind(const QTreeWidgetItem &item);
    static QString ItemName(const QTreeWidgetItem &item);
    QList<QTreeWidgetItem *> SelectedItems() const;
    QList<QTreeWidgetItem *> Items() const;
    QTreeWidgetItem *FindItem(const QString &name) const;

    // The "Type" text for a file name: the desktop's type name for its extension, "%s File" with
    // the extension in upper case when there is none, "Unknown File" without an extension.
    static QString FileTypeName(const QString &fileName);

    // In-place rename: starts editing the item's caption; an accepted edit renames the entry on
    // the server (RNFR/RNTO) and a refusal puts the old name back and logs the error.
    void BeginRename(QTreeWidgetItem *item);

signals:
    void Renamed(const QString &oldName, const QString &newName, bool ok);

private:
    void OnCommandFinished(int id, bool error);
    void RemoteViewEdited(QTreeWidgetItem *item, int column);

    TFtpTransferLog *m_log = nullptr; // owned (child)
    QList<TFtpListItem> m_entries;
    qint64 m_totalSize = 0;
    int m_sortColumn = 0;
    bool m_report = true;
    QTreeWidgetItem *m_renaming = nullptr;
    QString m_renameFrom;
    QMap<int, TCommandDone> m_pending;
};
