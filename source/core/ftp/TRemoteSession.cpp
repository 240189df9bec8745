/*
 * Builds the session object for an account's protocol: SFTP gets TSftpSession, every other
 * protocol TFtpClient.
 */
#include "ftp/TRemoteSession.h"

#include "ftp/TFtpClient.h"
#include "ftp/TSftpSession.h"

TRemoteSession *CreateRemoteSession(TRemoteProtocol protocol, QObject *parent)
{
    if (protocol == TRemoteProtocol::rpSftp)
        return new TSftpSession(parent);
    return new TFtpClient(parent);
}
