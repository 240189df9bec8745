// The remote file service seen through the document window's store interface.
#include "FtpTestServer.h"

#include "Documents/IDocumentHost.h"
#include "ftp/TFtpAccountManager.h"
#include "ftp/TRemoteDocumentStoreAdapter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Drives a local FTP test server through the adapter, held only as an IRemoteDocumentStore
// pointer, so only calls the document window can make are exercised.
class TestRemoteDocumentStore : public QObject
{
    Q_OBJECT
private slots:
    void documentRoundTripThroughTheInterface()
    {
        FtpTestServer server;
        QVERIFY2(server.Start(), qPrintable(server.Error()));
        {
            // The file is seeded straight on disk; the inner scope closes the QFile, so the bytes
            // are on disk before the download asks for them.
            QFile page(server.FilePath(QStringLiteral("index.pl")));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write("print 1;\n");
        }
        QTemporaryDir config;
        // The account file sits in a temporary folder, so the written account goes away with the
        // test.
        TFtpAccountManager accounts(config.filePath(QStringLiteral("accounts.dat")));
        TFtpAccount account;
        account.Guid = QUuid::createUuid();
        account.Host = QStringLiteral("127.0.0.1");
        account.Port = server.Port();
        account.User = FtpTestServer::User();
        account.Pass = FtpTestServer::Password();
        QVERIFY(accounts.WriteAccount(account));

        TRemoteFileService service(accounts);
        TRemoteDocumentStoreAdapter<IRemoteDocumentStore> adapter(service);
        IRemoteDocumentStore *store = &adapter;
        QCOMPARE(store->HostName(account.Guid), QStringLiteral("127.0.0.1"));
        // An unknown account GUID gives the fallback name "ftp" instead of a host.
        QCOMPARE(store->HostName(QUuid::createUuid()), QStringLiteral("ftp"));

        bool done = false, ok = false;
        QByteArray bytes;
        // The callback runs later from the event loop; QTRY_VERIFY below spins the loop until it
        // sets done.
        store->DownloadRemoteFile(account.Guid, QStringLiteral("/index.pl"), [&](const TResult<QByteArray> &b) {
            done = true, ok = b.ok(), bytes = b.ok() ? b.value() : QByteArray();
        });
        QTRY_VERIFY(done);
        QVERIFY(ok);
        QCOMPARE(bytes, QByteArray("print 1;\n"));

        // done is cleared before each call, so each wait sees only that call's callback.
        done = false;
        QString error;
        store->UploadRemoteFile(account.Guid, QStringLiteral("/index.pl"), "print 2;\n", [&](const TResult<void> &r) {
            done = true, ok = r.ok(), error = r.error();
        });
        QTRY_VERIFY(done);
        QVERIFY2(ok, qPrintable(error));
        // The server's copy is read back from disk to prove the upload replaced the content.
        QFile stored(server.FilePath(QStringLiteral("index.pl")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("print 2;\n"));

        // A failure reaches the document as a failed result with a message it can show.
        done = false;
        // With the server gone, the upload must fail to connect. The expected message fixes the
        // path and host but not the port.
        server.Kill();
        store->UploadRemoteFile(account.Guid, QStringLiteral("/index.pl"), "print 3;\n", [&](const TResult<void> &r) {
            done = true, ok = r.ok(), error = r.error();
        });
        QTRY_VERIFY(done);
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("Cannot upload /index.pl: Cannot connect to 127.0.0.1:")), qPrintable(error));
    }
};

QTEST_MAIN(TestRemoteDocumentStore)
#include "tst_gui_RemoteDocumentStore.moc"
