/*
 * Drives a TFtpBrowserFrame with a fixed Unix listing and with a local FtpTestServer. It checks
 * how ParseFtpListing results become tree rows, and how the frame sums sizes, sorts, and switches
 * between list and report views. It also checks how the transfer log masks the password and
 * records exceptions, and what a refused or accepted rename does to the item. The sort direction
 * is a static shared by every frame, so init resets it to ascending before each test; otherwise a
 * column clicked in one test would change the order the next one sees. The network tests wait on
 * QSignalSpy for the session's Done or the frame's Renamed signal.
 */
#include "FtpTestServer.h"

#include "Remote/tvFtpBrowserFrame.h"
#include "ftp/TRemoteSession.h"
#include "ftp/TFtpLogin.h"
#include "ftp/TFtpTransferLog.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// A Unix listing as servers send it: a file without extension, one with an unknown one,
// a folder, a link and the two dot entries.
const char *const cListing =
    "drwxr-xr-x   2 user group     4096 Jan 10  2023 .\r\n"
    "drwxr-xr-x   5 user group     4096 Jan 10  2023 ..\r\n"
    "-rw-r--r--   1 user group     1500 Mar  3  2023 README\r\n"
    "-rwxr-x---   1 user group     2048 Feb  1  2023 data.xyzq\r\n"
    "-rw-r--r--   1 user group       10 Feb  2  2023 a.txt\r\n"
    "drwxr-x---   2 user group     4096 Apr  5  2023 cgi-bin\r\n"
    "lrwxrwxrwx   1 user group        7 May  6  2023 www -> htdocs\r\n";

// Collects the name column of every row in the frame's current display order, which the sorting
// tests compare against expected sequences.
QStringList Names(const TFtpBrowserFrame &frame)
{
    QStringList names;
    for (QTreeWidgetItem *item : frame.Items())
        names << item->text(TFtpBrowserFrame::colName);
    return names;
}

} // namespace

class TestFtpBrowserFrame : public QObject
{
    Q_OBJECT
private slots:
    void init() { TFtpBrowserFrame::SetSortAscending(true); }

    void listingItems_data();
    void listingItems();
    void totalSizeCountsEveryShownEntry();
    void sortingKeepsFoldersTogether();
    void sortDirectionIsShared();
    void listViewHidesDetailColumns();
    void logHidesPasswordsAndRecordsErrors();
    void refusedRenameRestoresTheName();
};

// kind is compared with the integer value of ItemKind, so the rows fix 0 for a plain file, 1 for a
// link and 2 for a folder. A name without extension reads "Unknown File", an unknown extension is
// shown upper-cased before "File", a link shows its target after "->", and folder and link rows
// expect an empty size text.
void TestFtpBrowserFrame::listingItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");

    QTest::newRow("file without extension") << "README" << "1500" << "rw-r--r--" << "Unknown File" << 0;
    QTest::newRow("unknown extension") << "data.xyzq" << "2048" << "rwxr-x---" << "XYZQ File" << 0;
    QTest::newRow("folder") << "cgi-bin" << "" << "rwxr-x---" << "Folder" << 2;
    QTest::newRow("link") << "www" << "" << "rwxrwxrwx" << "-> htdocs" << 1;
}

void TestFtpBrowserFrame::listingItems()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, permissions);
    QFETCH(QString, type);
    QFETCH(int, kind);

    TFtpBrowserFrame frame;
    const TFtpListing listing = ParseFtpListing(QString::fromLatin1(cListing));
    frame.ShowListing(listing);
    QCOMPARE(frame.RemoteView->topLevelItemCount(), 5); // the dot entries are not shown
    QTreeWidgetItem *item = frame.FindItem(name);
    QVERIFY(item);
    QCOMPARE(item->text(TFtpBrowserFrame::colSize), size);
    QCOMPARE(item->text(TFtpBrowserFrame::colPermissions), permissions);
    QCOMPARE(item->text(TFtpBrowserFrame::colType), type);
    QVERIFY(!item->text(TFtpBrowserFrame::colDate).isEmpty());
    QCOMPARE(int(TFtpBrowserFrame::ItemKind(*item)), kind);
    QVERIFY(!item->icon(TFtpBrowserFrame::colName).isNull());
}

void TestFtpBrowserFrame::totalSizeCountsEveryShownEntry()
{
    TFtpBrowserFrame frame;
    // The folder and link show no size text yet still add to the total: 1500 + 2048 + 10 + 4096 +
    // 7 = 7661.
    frame.ShowListing(ParseFtpListing(QString::fromLatin1(cListing)));
    // Files, the folder's and the link's sizes; not the dot entries.
    QCOMPARE(frame.TotalSize(), qint64(1500 + 2048 + 10 + 4096 + 7));
    // ClearListing must reset the running total as well as the rows, taking 7661 back to 0.
    frame.ClearListing();
    QCOMPARE(frame.TotalSize(), qint64(0));
    QCOMPARE(frame.RemoteView->topLevelItemCount(), 0);
}

void TestFtpBrowserFrame::sortingKeepsFoldersTogether()
{
    TFtpBrowserFrame frame;
    frame.ShowListing(ParseFtpListing(QString::fromLatin1(cListing)));
    // Initially by name, ascending: folders and links first, names without regard to case.
    QCOMPARE(Names(frame), (QStringList{"cgi-bin", "www", "a.txt", "data.xyzq", "README"}));

    // First click on "Size": the shared direction turns to descending, so files come first,
    // largest first.
    frame.RemoteViewColumnClick(TFtpBrowserFrame::colSize);
    // Each column click toggles the shared direction whatever the column, so the third click, on
    // Date, turns it back to descending.
    QVERIFY(!TFtpBrowserFrame::SortAscending());
    // Descending by size among the files: data.xyzq (2048), README (1500), a.txt (10); the folder
    // and the link fall behind them.
    QCOMPARE(Names(frame).mid(0, 3), (QStringList{"data.xyzq", "README", "a.txt"}));
    // Second click: ascending by size, folders and links before the files again.
    frame.RemoteViewColumnClick(TFtpBrowserFrame::colSize);
    QVERIFY(TFtpBrowserFrame::SortAscending());
    // mid(2) skips cgi-bin and www, which lead in ascending order.
    QCOMPARE(Names(frame).mid(2), (QStringList{"a.txt", "README", "data.xyzq"}));

    frame.RemoteViewColumnClick(TFtpBrowserFrame::colDate); // descending: newest file first
    // Descending by date among the files: README (Mar 3) comes before a.txt (Feb 2) and data.xyzq
    // (Feb 1).
    QCOMPARE(Names(frame).first(), QStringLiteral("README"));
}

void TestFtpBrowserFrame::sortDirectionIsShared()
{
    TFtpBrowserFrame first;
    TFtpBrowserFrame second;
    second.ShowListing(ParseFtpListing(QString::fromLatin1(cListing)));
    // A click on the empty first frame flips the direction for both frames; the second frame
    // applies it through an explicit Sort call.
    first.RemoteViewColumnClick(TFtpBrowserFrame::colName);
    QVERIFY(!TFtpBrowserFrame::SortAscending());
    second.Sort();
    // Compared without case, README sorts after data.xyzq and a.txt, so descending order puts it
    // first.
    QCOMPARE(Names(second).first(), QStringLiteral("README")); // files first, names descending
}

void TestFtpBrowserFrame::listViewHidesDetailColumns()
{
    TFtpBrowserFrame frame;
    frame.ShowAsList();
    QVERIFY(frame.RemoteView->isColumnHidden(TFtpBrowserFrame::colSize));
    QVERIFY(frame.RemoteView->isHeaderHidden());
    frame.ShowAsReport();
    // Report view must show every one of the columns 0 to 4 again after list view hid the detail
    // columns.
    for (int column = 0; column < 5; ++column)
        QVERIFY(!frame.RemoteView->isColumnHidden(column));
}

void TestFtpBrowserFrame::logHidesPasswordsAndRecordsErrors()
{
    FtpTestServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    TFtpBrowserFrame frame;
    // The spy exists before ConnectToHost, so a Done emitted for the login is not missed.
    QSignalSpy done(frame.FtpClient, &TRemoteSession::Done);
    frame.FtpClient->ConnectToHost(MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), server.Port(),
                                                             FtpTestServer::User(), FtpTestServer::Password(),
                                                             true, false, {}));
    QVERIFY(done.wait(15000));
    QVERIFY(frame.FtpClient->IsConnected());
    const QString shown = frame.TransferLog->toPlainText();
    // PASS is logged with its argument replaced by an asterisk, while USER keeps the user name;
    // the password text must appear nowhere in the log.
    QVERIFY2(shown.contains(QStringLiteral("COMMAND:> PASS *")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("COMMAND:> USER tester")));
    QVERIFY(!shown.contains(FtpTestServer::Password()));

    // LogException adds the "EXCEPTION:> " prefix and writes the line both to the log's line list
    // and to the TransferLog widget.
    frame.LogException(QStringLiteral("550 No such file"));
    QCOMPARE(frame.Log().Lines().last(), QStringLiteral("EXCEPTION:> 550 No such file"));
    QVERIFY(frame.TransferLog->toPlainText().endsWith(QStringLiteral("EXCEPTION:> 550 No such file")));
}

void TestFtpBrowserFrame::refusedRenameRestoresTheName()
{
    FtpTestServer server;
    QVERIFY2(server.Start(), qPrintable(server.Error()));
    QFile file(server.FilePath(QStringLiteral("old.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    TFtpBrowserFrame frame;
    frame.show();
    frame.FtpClient->ConnectToHost(MakeFtpConnectionSettings(QStringLiteral("127.0.0.1"), server.Port(),
                                                             FtpTestServer::User(), FtpTestServer::Password(),
                                                             true, false, {}));
    QSignalSpy listed(frame.FtpClient, &TRemoteSession::Done);
    frame.FtpClient->List();
    QVERIFY(listed.wait(15000));
    frame.ShowListing(frame.FtpClient->LastListing());
    QTreeWidgetItem *item = frame.FindItem(QStringLiteral("old.txt"));
    QVERIFY(item);

    QSignalSpy renamed(&frame, &TFtpBrowserFrame::Renamed);
    // The file disappears behind the list's back, so the server refuses the rename.
    QVERIFY(QFile::remove(server.FilePath(QStringLiteral("old.txt"))));
    frame.BeginRename(item);
    item->setText(TFtpBrowserFrame::colName, QStringLiteral("new.txt")); // what an accepted edit does
    // Renamed may already have fired before the wait starts, so a single existing emission also
    // counts; its argument 2 carries whether the server accepted the rename.
    QVERIFY(renamed.wait(15000) || renamed.count() == 1);
    QCOMPARE(renamed.first().at(2).toBool(), false);
    // A refused rename puts the old name back into the edited item and adds an exception line to
    // the log.
    QCOMPARE(item->text(TFtpBrowserFrame::colName), QStringLiteral("old.txt"));
    QVERIFY(frame.Log().Lines().last().startsWith(QStringLiteral("EXCEPTION:> ")));

    // And an accepted rename reaches the server.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Opening for writing recreated old.txt as an empty file, so the second rename has something
    // to rename.
    file.close();
    renamed.clear();
    frame.BeginRename(item);
    item->setText(TFtpBrowserFrame::colName, QStringLiteral("new.txt"));
    QVERIFY(renamed.wait(15000) || renamed.count() == 1);
    QCOMPARE(renamed.first().at(2).toBool(), true);
    QVERIFY(QFile::exists(server.FilePath(QStringLiteral("new.txt"))));
    // After a success, Entries() must carry the new name, not only the tree item.
    QCOMPARE(frame.Entries().first().Name, QStringLiteral("new.txt"));
}

QTEST_MAIN(TestFtpBrowserFrame)
#include "tst_ftpBrowserFrame.moc"
