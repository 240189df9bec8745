#pragma once

#include "ftp/TFtpClient.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

// Runs the event loop until the client has no command left (at most 'ms'); returns false when
// a command failed or the wait ran out. 'log' collects the transfer log when given.
inline bool RunClient(TFtpClient &client, int ms = 15000)
{
    bool failed = false;
    const QMetaObject::Connection c = QObject::connect(&client, &TFtpClient::CommandFinished,
                                                       [&failed](int, bool error) { failed = failed || error; });
    const bool idle = QTest::qWaitFor([&client] { return !client.IsBusy(); }, ms);
    QObject::disconnect(c);
    return !failed && idle;
}

struct LogRecorder
{
    QStringList Lines;
    explicit LogRecorder(TFtpClient &client)
    {
        QObject::connect(&client, &TFtpClient::LogLine, &client, [this](const QString &line) { Lines << line; });
    }
};
