#pragma once

#include "TRemoteFileService.h"

// How remote documents reach their server.
//
// A document window knows its account (AccountGuid) and its path on the server (RemoteName) and
// talks to a store with three calls; the store runs one TRemoteFileService for the program:
//
//   HostName(account)                          the host for the caption "{host}path"
//   UploadRemoteFile(account, path, bytes, done) SaveRemote: bytes already in the remote form
//                                              (code page, LF line breaks); done(result) runs
//                                              once, later, on the GUI thread. A failure: the
//                                              document stays modified and shows the error; the
//                                              file on the server is unchanged (safe upload).
//   DownloadRemoteFile(account, path, done)    ReloadRemote: done(bytes or error) once, later.
//
// Opening a remote file (the FTP explorer's open, the main window's OpenRemoteDocument) downloads
// into a local copy first with TRemoteFileService::DownloadRemoteFileTo(account, path, localCopy,
// resume, done), opens the copy as a remote document bound to (account, path) and deletes the copy.
//
// The document side declares its store interface in the window library; this adapter turns the
// service into that interface without the core library knowing it:
//
//   TRemoteDocumentStoreAdapter<IRemoteDocumentStore> m_remoteStore{m_remoteFileService};
//   IRemoteDocumentStore *RemoteStore() override { return &m_remoteStore; }
//
// The callbacks may outlive their document: a document passes a QPointer to itself and checks it.
template <class TStoreInterface>
class TRemoteDocumentStoreAdapter : public TStoreInterface
{
public:
    explicit TRemoteDocumentStoreAdapter(TRemoteFileService &service) : m_service(service) {}

    // Called with the service's id of every transfer a document starts (for progress and Cancel).
    void OnStarted(std::function<void(int id)> started) { m_started = std::move(started); }

    QString HostName(const QUuid &account) const override { return m_service.HostName(account); }
    void UploadRemoteFile(const QUuid &account, const QString &remoteName, const QByteArray &bytes,
                          typename TStoreInterface::TDone done) override
    {
        Started(m_service.UploadRemoteFile(account, remoteName, bytes, std::move(done)));
    }
    void DownloadRemoteFile(const QUuid &account, const QString &remoteName,
                            typename TStoreInterface::TDownloaded done) override
    {
        Started(m_service.DownloadRemoteFile(account, remoteName, std::move(done)));
    }

private:
    void Started(int id)
    {
        if (m_started)
            m_started(id);
    }

    TRemoteFileService &m_service;
    std::function<void(int id)> m_started;
};
