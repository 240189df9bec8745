#pragma once

#include "ftp/TFtpListParser.h"
#include "ftp/TFtpTypes.h"
#include "ftp/TRemoteTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;

// A connection to a remote account's server, whatever its protocol. Nothing blocks the thread
// that uses it: every call queues a command and returns its id at once; commands run one after
// another and report through CommandFinished(id, error). When a command fails, the commands
// queued after it are dropped and Done(true) follows; ErrorString() then says why. Every wait
// (connecting, an answer, a pause in a transfer) has a time-out.
//
// TFtpClient speaks FTP and FTP with TLS, TSftpSession SFTP; CreateRemoteSession picks one.
class TRemoteSession : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void SetTimeouts(const TFtpTimeouts &timeouts) = 0;
    // FTP's RETR/STOR type (ASCII by default there); SFTP always moves the bytes as they are.
    virtual void SetTransferType(TFtpTransferType type) = 0;

    virtual int ConnectToHost(const TFtpConnectionSettings &settings) = 0; // connect and log in
    virtual int Cwd(const QString &path) = 0;
    virtual int Cdup() = 0;
    virtual int Pwd() = 0;                                           // result: CurrentDirectory()
    virtual int List(const QString &argument = QString()) = 0;       // result: LastListing()
    // As List, but a path that does not exist gives an empty listing, not an error. A path that
    // names a file gives that file's entry (its size and permissions).
    virtual int ListIfExists(const QString &path) = 0;
    virtual int Size(const QString &path) = 0;                       // result: LastSize()
    virtual int Get(const QString &remotePath, QIODevice *target, qint64 expectedSize = -1) = 0;
    virtual int GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize = -1) = 0;
    virtual int Put(const QByteArray &data, const QString &remotePath) = 0;
    virtual int Remove(const QString &path) = 0;
    virtual int RemoveDirectory(const QString &path) = 0;
    virtual int MakeDirectory(const QString &path) = 0;
    virtual int Rename(const QString &from, const QString &to) = 0; // replaces an existing 'to'
    virtual int Chmod(int mode, const QString &path) = 0;           // mode as octal digits, e.g. 755
    virtual int Noop() = 0;
    // Commands that only keep the session busy: a refusal never drops what is queued after them.
    virtual int BackgroundCommand(const QString &command) = 0;
    virtual int BackgroundList() = 0;
    virtual int Quit() = 0;
    // Cancels everything: closes the connection and fails the running command with "Cancelled".
    virtual void Abort() = 0;

    virtual bool IsConnected() const = 0;
    virtual bool IsBusy() const = 0;
    virtual QString Host() const = 0;
    virtual QString CurrentDirectory() const = 0;
    virtual qint64 LastSize() const = 0;
    virtual const TFtpListing &LastListing() const = 0;
    virtual QString LastListingText() const = 0;
    // Why the last command failed (read in the slots of CommandFinished and Done).
    virtual QString ErrorString() const = 0;
    // True when the last failure was the server's answer (permission denied, no such file, disk
    // full) on a connection that is still up, false for a lost connection or a time-out.
    virtual bool LastFailureWasRefusal() const = 0;
    // After a failed ConnectToHost: the certificate or host key that did not verify; invalid
    // when the failure had another reason.
    virtual TPeerIdentity PeerIdentity() const = 0;

signals:
    void CommandStarted(int id);
    void CommandFinished(int id, bool error);
    void Done(bool error);
    void TransferBegin();
    void TransferProgress(qint64 done, qint64 total);
    void TransferEnd();
    void LogLine(const QString &line);
    void ConnectedChanged(bool connected);
};

// A session for the protocol (owned by 'parent').
TRemoteSession *CreateRemoteSession(TRemoteProtocol protocol, QObject *parent = nullptr);
