#pragma once

// Internal to TFtpClient (shared by its two source files).
#include "ftp/TFtpClient.h"
#include "ftp/TFtpLogin.h"

#include <QFile>

namespace FtpClientDetail {

enum class TOpKind { Connect, Simple, Pwd, Size, Rename, List, Get, Put, Quit };

constexpr qint64 cUploadChunk = 256 * 1024;
constexpr qint64 cUploadBacklog = 1024 * 1024;

inline QString Seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

} // namespace FtpClientDetail

enum class TFtpClient::TPhase { Start, Greeting, AuthTls, Handshake, Pbsz, Prot, Login, Feat, OptsUtf8, Command, RenameTo, Type, ResumeTest1, ResumeTest0, DataSetup, Rest, Transfer, Quit };

struct TFtpClient::TOp
{
    int Id = 0;
    FtpClientDetail::TOpKind Kind = FtpClientDetail::TOpKind::Simple;
    QString Command;   // Simple: the command; Pwd/Size/Rename/List/Get/Put: the path or argument
    QString Arg2;      // Rename: the new name
    int OkClass = 2;   // Simple: 2 = only 2xx is success, 3 = anything below 400
    bool Background = false;     // a refusal counts as success
    bool EmptyOnRefusal = false; // List: a refusal gives an empty listing
    TPhase Phase = TPhase::Start;

    TFtpConnectionSettings Settings;
    QList<TFtpLoginStep> Login;
    int LoginIndex = 0;

    QIODevice *Target = nullptr;
    std::unique_ptr<QFile> File;
    QString LocalPath;
    bool Resume = false;
    bool ResumeDecided = false;
    QByteArray Data;
    qint64 Offset = 0;  // REST position
    qint64 Total = -1;
    qint64 Done = 0;
    qint64 Written = 0; // upload: bytes handed to the socket
    QByteArray Listing;

    bool TriedFallback = false;
    bool DataReady = false;
    bool RestSent = false;
    bool CommandSent = false;   // the transfer command is out: a final reply will come
    bool Preliminary = false;   // 1xx received
    bool FinalReceived = false;
    bool DataDone = false;
    bool Began = false;
    QString DataError;
};

