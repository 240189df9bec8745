/*
 * Declares a session that switches protocols: each command method forwards to m_session and wraps
 * the returned inner id in Map, while each state getter returns the inner session's value
 * directly. The settings that must survive a switch, timeouts and transfer type, are kept in
 * fields of their own. The id table is emptied at each switch, while the id counter keeps running.
 */
#pragma once

#include "ftp/TRemoteSession.h"

#include <QHash>
#include <QPointer>

// A session whose protocol follows the settings of each ConnectToHost: it holds the session for
// that protocol (TFtpClient or TSftpSession) and passes every call and signal through, with
// command ids of its own, so that a window connects once and works with every account.
class TAnyRemoteSession : public TRemoteSession
{
    Q_OBJECT
public:
    explicit TAnyRemoteSession(QObject *parent = nullptr);
    ~TAnyRemoteSession() override;

    TRemoteProtocol Protocol() const { return m_protocol; }
    // The reference points at the inner session of the moment; after a ConnectToHost that switches
    // to or from SFTP that session has been handed to deleteLater, so the reference must not be
    // kept across it.
    TRemoteSession &Current() const { return *m_session; }

    void SetTimeouts(const TFtpTimeouts &timeouts) override;
    void SetTransferType(TFtpTransferType type) override;
    int ConnectToHost(const TFtpConnectionSettings &settings) override;
    // Each forwarder returns an id from Map, not the inner session's own number, and this is the
    // id that the CommandStarted and CommandFinished signals of this object carry.
    int Cwd(const QString &path) override { return Map(m_session->Cwd(path)); }
    int Cdup() override { return Map(m_session->Cdup()); }
    int Pwd() override { return Map(m_session->Pwd()); }
    int List(const QString &argument = QString()) override { return Map(m_session->List(argument)); }
    int ListIfExists(const QString &path) override { return Map(m_session->ListIfExists(path)); }
    int Size(const QString &path) override { return Map(m_session->Size(path)); }
    int Get(const QString &remotePath, QIODevice *target, qint64 expectedSize = -1) override;
    int GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize = -1) override;
    int Put(const QByteArray &data, const QString &remotePath) override { return Map(m_session->Put(data, remotePath)); }
    int Remove(const QString &path) override { return Map(m_session->Remove(path)); }
    int RemoveDirectory(const QString &path) override { return Map(m_session->RemoveDirectory(path)); }
    int MakeDirectory(const QString &path) override { return Map(m_session->MakeDirectory(path)); }
    int Rename(const QString &from, const QString &to) override { return Map(m_session->Rename(from, to)); }
    int Chmod(int mode, const QString &path) override { return Map(m_session->Chmod(mode, path)); }
    int Noop() override { return Map(m_session->Noop()); }
    int BackgroundCommand(const QString &command) override { return Map(m_session->BackgroundCommand(command)); }
    int BackgroundList() override { return Map(m_session->BackgroundList()); }
    int Quit() override { return Map(m_session->Quit()); }
    // Abort returns no id, so nothing is mapped; a CommandFinished that the inner session emits
    // for the cancelled command still passes through the id table.
    void Abort() override { m_session->Abort(); }

    // The getters read the current inner session each time, so after a protocol switch they
    // describe the new session.
    bool IsConnected() const override { return m_session->IsConnected(); }
    bool IsBusy() const override { return m_session->IsBusy(); }
    QString Host() const override { return m_session->Host(); }
    QString CurrentDirectory() const override { return m_session->CurrentDirectory(); }
    qint64 LastSize() const override { return m_session->LastSize(); }
    const TFtpListing &LastListing() const override { return m_session->LastListing(); }
    QString LastListingText() const override { return m_session->LastListingText(); }
    QString ErrorString() const override { return m_session->ErrorString(); }
    bool LastFailureWasRefusal() const override { return m_session->LastFailureWasRefusal(); }
    TPeerIdentity PeerIdentity() const override { return m_session->PeerIdentity(); }

private:
    void Adopt(TRemoteSession *session);
    int Map(int innerId);

    // Never null after the constructor and replaced only in Adopt.
    TRemoteSession *m_session = nullptr; // owned (child)
    // Starts at rpFtp, matching the session the constructor creates; ConnectToHost compares the
    // next account's protocol with it.
    TRemoteProtocol m_protocol = TRemoteProtocol::rpFtp;
    TFtpTimeouts m_timeouts;
    TFtpTransferType m_type = TFtpTransferType::ttAscii;
    // Entries are added by Map and removed when their command finishes or when Adopt installs
    // another session.
    QHash<int, int> m_ids; // the current session's ids -> ours
    // Starts at 1 and is never reset, so an id is not handed out twice during this object's life.
    int m_nextId = 1;
};
