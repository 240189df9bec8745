#include "RemotePeers.h"
#include "TestEnv.h"

#include "ftp/TFtpPermissions.h"
#include "ftp/TRemoteSession.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

QByteArray Pattern(int size, char salt)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + salt + i / 251) & 0xFF);
    return data;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs the event loop until command 'id' ends; the error text when it failed, "" when it
// succeeded, "<time-out>" when it did not end.
QString Wait(TRemoteSession &session, int id, int ms = 30000)
{
    bool finished = false;
    bool failed = false;
    QString error;
    const auto c = QObject::connect(&session, &TRemoteSession::CommandFinished, &session,
                                    [&, id](int done, bool err) {
                                        if (done != id)
                                            return;
                                        finished = true;
                                        failed = err;
                                        if (err)
                                            error = session.ErrorString();
                                    });
    const bool ended = QTest::qWaitFor([&] { return finished; }, ms);
    QObject::disconnect(c);
    if (!ended)
        return QStringLiteral("<time-out>");
    return failed ? (error.isEmpty() ? QStringLiteral("<failed without a message>") : error) : QString();
}

const TFtpListItem *Find(const TFtpListing &listing, const QString &name)
{
    for (const TFtpListItem &item : listing.Items)
        if (item.Name == name)
            return &item;
    return nullptr;
}

int ServerMode(const QString &path)
{
    const QFile::Permissions p = QFileInfo(path).permissions();
    int mode = 0;
    const std::pair<QFile::Permission, int> bits[] = {{QFile::ReadOwner, 400}, {QFile::WriteOwner, 200}, {QFile::ExeOwner, 100},
                                                       {QFile::ReadGroup, 40},  {QFile::WriteGroup, 20}, {QFile::ExeGroup, 10},
                                                       {QFile::ReadOther, 4},   {QFile::WriteOther, 2},  {QFile::ExeOther, 1}};
    for (const auto &[bit, weight] : bits)
        if (p & bit)
            mode += weight;
    return mode;
}

} // namespace

class TestRemoteSessions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolateUserConfig(); }

    void everyCommandOnARealServer_data()
    {
        QTest::addColumn<int>("protocol");
        for (TRemoteProtocol p : {TRemoteProtocol::rpFtp, TRemoteProtocol::rpFtps, TRemoteProtocol::rpSftp})
            QTest::newRow(ProtocolRow(p)) << int(p);
    }

    // Log in, make a folder, upload, size, chmod, list (names in UTF-8), rename, download,
    // delete, remove the folder: the server's own files checked at each step.
    void everyCommandOnARealServer()
    {
        QFETCH(int, protocol);
        RemotePeer peer;
        START_PEER(peer, TRemoteProtocol(protocol));
        std::unique_ptr<TRemoteSession> session(CreateRemoteSession(TRemoteProtocol(protocol)));
        session->SetTransferType(TFtpTransferType::ttBinary);
        QCOMPARE(Wait(*session, session->ConnectToHost(peer.Settings())), QString());
        QVERIFY(session->IsConnected());

        const QString dir = peer.RemotePath(QStringLiteral("site"));
        QCOMPARE(Wait(*session, session->MakeDirectory(dir)), QString());
        QVERIFY(QFileInfo(peer.FilePath(QStringLiteral("site"))).isDir());
        QCOMPARE(Wait(*session, session->Cwd(dir)), QString());
        QCOMPARE(Wait(*session, session->Pwd()), QString());
        QCOMPARE(session->CurrentDirectory(), dir);

        const QByteArray bytes = Pattern(700 * 1024 + 17, 3);
        QCOMPARE(Wait(*session, session->Put(bytes, QStringLiteral("run.cgi"))), QString());
        QCOMPARE(ReadFile(peer.FilePath(QStringLiteral("site/run.cgi"))), bytes);
        QCOMPARE(Wait(*session, session->Size(QStringLiteral("run.cgi"))), QString());
        QCOMPARE(session->LastSize(), qint64(bytes.size()));
        QCOMPARE(Wait(*session, session->Chmod(751, QStringLiteral("run.cgi"))), QString());
        QCOMPARE(ServerMode(peer.FilePath(QStringLiteral("site/run.cgi"))), 751);

        const QString unicode = QStringLiteral("Grüße €.txt");
        QCOMPARE(Wait(*session, session->Put("x", unicode)), QString());
        QVERIFY(QFile::exists(peer.FilePath(QStringLiteral("site/") + unicode)));
        QCOMPARE(Wait(*session, session->List()), QString());
        const TFtpListItem *run = Find(session->LastListing(), QStringLiteral("run.cgi"));
        QVERIFY2(run, qPrintable(session->LastListingText()));
        QCOMPARE(run->Permissions, QStringLiteral("rwxr-x--x"));
        QCOMPARE(run->Size, qint64(bytes.size()));
        QVERIFY2(Find(session->LastListing(), unicode), qPrintable(session->LastListingText()));
        QCOMPARE(Wait(*session, session->ListIfExists(QStringLiteral("run.cgi"))), QString());
        QCOMPARE(session->LastListing().Items.size(), 1);
        QCOMPARE(ModeNumberFromPermissions(session->LastListing().Items.first().Permissions), 751);
        QCOMPARE(Wait(*session, session->ListIfExists(QStringLiteral("missing"))), QString());
        QVERIFY(session->LastListing().Items.isEmpty());

        QCOMPARE(Wait(*session, session->Rename(QStringLiteral("run.cgi"), unicode)), QString());
        QVERIFY(!QFile::exists(peer.FilePath(QStringLiteral("site/run.cgi"))));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QCOMPARE(Wait(*session, session->Get(unicode, &buffer)), QString());
        QCOMPARE(buffer.data(), bytes);

        QCOMPARE(Wait(*session, session->Remove(unicode)), QString());
        QVERIFY(!QFile::exists(peer.FilePath(QStringLiteral("site/") + unicode)));
        QCOMPARE(Wait(*session, session->Cdup()), QString());
        QCOMPARE(Wait(*session, session->RemoveDirectory(dir)), QString());
        QVERIFY(!QFileInfo::exists(peer.FilePath(QStringLiteral("site"))));
        QCOMPARE(Wait(*session, session->Quit()), QString());
        QVERIFY(!session->IsConnected());
    }
};

QTEST_GUILESS_MAIN(TestRemoteSessions)
#include "tst_RemoteSessions.moc"
