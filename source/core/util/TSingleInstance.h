#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One running instance per user and graphical session. The first start owns a lock file and a
// local socket named after the instance key and the user id; a later start connects, sends its file names, each followed by
// CR LF, and a terminating NUL byte, then waits until the first instance has handled them (one
// acknowledgement byte) before it ends. A lock or socket left behind by a crashed instance does not
// keep the next start from becoming the first one.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum TRole { rFirst, rSecond, rAlone };

    static inline const QString cInstanceKey = QStringLiteral("{812D6DA1-AD2B-4B66-A6A7-9C29785221AE}");

    // The key of this graphical session: the base key with the display (X11 or Wayland) and the
    // runtime folder of the session, so that a start on another display or in another login gets
    // its own window instead of handing its files to one the user cannot see.
    static QString SessionKey(const QString &base = cInstanceKey);

    explicit TSingleInstance(const QString &key = SessionKey(), QObject *parent = nullptr);
    ~TSingleInstance() override;

    // Decides the role. rAlone: neither lock nor socket could be set up; the program then runs
    // without single-instance detection.
    TRole Start();
    TRole Role() const { return m_role; }
    QString ServerName() const { return m_serverName; }

    // Second instance: hands the list over and waits for the acknowledgement (bounded).
    bool SendFiles(const QStringList &fileNames, int timeoutMs = 30000);

    // The wire form of a file list, and back (lines end at CR LF, CR or LF; the text ends at a NUL).
    static QByteArray EncodeFileList(const QStringList &fileNames);
    static QStringList DecodeFileList(const QByteArray &data);
    // The lines that name existing files, in order.
    static QStringList ExistingFiles(const QStringList &lines);

signals:
    // First instance: a later start sent these lines (unfiltered). The acknowledgement goes out
    // when the connected slots have returned, so open the files synchronously.
    void filesReceived(const QStringList &lines);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    TRole m_role = rAlone;
};
