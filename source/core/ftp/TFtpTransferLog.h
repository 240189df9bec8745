#pragma once

#include <QObject>
#include <QStringList>

// The transfer log: one line per event, with the prefixes users know from the log pane.
// Every command that contains "PASS" is written as "COMMAND:> PASS *" so that no password
// (the proxy's included) ever reaches the screen or a saved log.
class TFtpTransferLog : public QObject
{
    Q_OBJECT
public:
    explicit TFtpTransferLog(QObject *parent = nullptr);

    static QString CommandLine(const QString &command);
    static QString ReplyLine(const QString &reply);
    static QString StatusLine(const QString &text);
    static QString ExceptionLine(const QString &message);

    const QStringList &Lines() const { return m_lines; }
    void Clear();

public slots:
    void Append(const QString &line);

signals:
    void LineAdded(const QString &line);

private:
    QStringList m_lines;
};
