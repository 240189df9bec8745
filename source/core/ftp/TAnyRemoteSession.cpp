/*
 * Presents one remote session whose command methods forward to an inner session chosen by
 * protocol, and renumbers that session's command ids. Adopt installs an inner session: it retires
 * the old one, reapplies the stored timeouts and transfer type, and relays every signal. Map
 * records each inner id against an id of this object, so CommandStarted and CommandFinished carry
 * the ids callers were given. Only ConnectToHost replaces the inner session, and only when the
 * protocol moves to or from SFTP.
 */
#include "ftp/TAnyRemoteSession.h"

TAnyRemoteSession::TAnyRemoteSession(QObject *parent) : TRemoteSession(parent)
{
    // Creates the session for the default rpFtp, so m_session is non-null from here on and every
    // forwarder may dereference it.
    Adopt(CreateRemoteSession(m_protocol, this));
}

TAnyRemoteSession::~TAnyRemoteSession()
{
    // Cuts the inner session's signals first, so nothing it emits while being torn down reaches
    // lambdas that use this object's members.
    m_session->disconnect(this);
}

void TAnyRemoteSession::Adopt(TRemoteSession *session)
{
    if (m_session) {
        // The old session's last answers (its QUIT) are of no interest any more.
        const bool wasConnected = m_session->IsConnected();
        m_session->disconnect(this);
        m_session->Abort();
        m_session->deleteLater();
        if (wasConnected)
            emit ConnectedChanged(false);
    }
    // Inner ids belong to the retired session; clearing them stops a reused inner number of the
    // new session from matching a stale entry.
    m_ids.clear();
    m_session = session;
    // A session adopted on a protocol switch gets the timeouts and transfer type the caller set
    // earlier.
    m_session->SetTimeouts(m_timeouts);
    m_session->SetTransferType(m_type);
    connect(session, &TRemoteSession::CommandStarted, this, [this](int id) {
        if (m_ids.contains(id))
            emit CommandStarted(m_ids.value(id));
    });
    // take removes the entry when the command ends, so m_ids holds only pending commands; a finish
    // whose inner id is not in the table is not relayed.
    connect(session, &TRemoteSession::CommandFinished, this, [this](int id, bool error) {
        if (m_ids.contains(id))
            emit CommandFinished(m_ids.take(id), error);
    });
    connect(session, &TRemoteSession::Done, this, &TRemoteSession::Done);
    connect(session, &TRemoteSession::TransferBegin, this, &TRemoteSession::TransferBegin);
    connect(session, &TRemoteSession::TransferProgress, this, &TRemoteSession::TransferProgress);
    connect(session, &TRemoteSession::TransferEnd, this, &TRemoteSession::TransferEnd);
    connect(session, &TRemoteSession::LogLine, this, &TRemoteSession::LogLine);
    connect(session, &TRemoteSession::ConnectedChanged, this, &TRemoteSession::ConnectedChanged);
}

int TAnyRemoteSession::Map(int innerId)
{
    // The counter is never reset, so ids stay unique across protocol switches: inner id 1 of the
    // FTP client may map to 5, and after a switch inner id 1 of the SFTP session to 9.
    const int id = m_nextId++;
    m_ids.insert(innerId, id);
    return id;
}

void TAnyRemoteSession::SetTimeouts(const TFtpTimeouts &timeouts)
{
    m_timeouts = timeouts;
    m_session->SetTimeouts(timeouts);
}

void TAnyRemoteSession::SetTransferType(TFtpTransferType type)
{
    m_type = type;
    m_session->SetTransferType(type);
}

int TAnyRemoteSession::ConnectToHost(const TFtpConnectionSettings &settings)
{
    // FTP and FTP with TLS share the client; only a change to or from SFTP needs another.
    const bool sftp = settings.Protocol == TRemoteProtocol::rpSftp;
    // From rpFtp to rpFtps both sides are false and the client stays; from rpFtps to rpSftp they
    // differ and a new session is adopted, emitting ConnectedChanged(false) if the old one was
    // connected.
    if (sftp != (m_protocol == TRemoteProtocol::rpSftp))
        Adopt(CreateRemoteSession(settings.Protocol, this));
    m_protocol = settings.Protocol;
    // The inner session returns its own id, which Map records before handing out the outer one.
    return Map(m_session->ConnectToHost(settings));
}

int TAnyRemoteSession::Get(const QString &remotePath, QIODevice *target, qint64 expectedSize)
{
    return Map(m_session->Get(remotePath, target, expectedSize));
}

int TAnyRemoteSession::GetFile(const QString &remotePath, const QString &localPath, bool resume, qint64 expectedSize)
{
    return Map(m_session->GetFile(remotePath, localPath, resume, expectedSize));
}
