#pragma once

#include <QObject>
#include <QPointer>

class QRandomGenerator;
class QTimer;
class TRemoteSession;

enum class TKeepAliveCommand { kaList = 0, kaPwd = 1, kaRest0 = 2, kaNoop = 3 };

// The next interval: a whole number of seconds from 30 to 59, in milliseconds.
int NextKeepAliveIntervalMs(QRandomGenerator &random);
// One of the four commands, each with the same chance.
TKeepAliveCommand ChooseKeepAliveCommand(QRandomGenerator &random);

// Keeps an idle connection open with a harmless command at random intervals, so that servers
// that drop quiet sessions do not drop ours. It pauses while a transfer runs (the client's
// TransferBegin/TransferEnd) and stops for good when the client disconnects.
class TFtpKeepAlive : public QObject
{
    Q_OBJECT
public:
    explicit TFtpKeepAlive(TRemoteSession *client, QObject *parent = nullptr);

    void Start();
    void Stop();
    bool IsActive() const;
    int IntervalMs() const;
    // Tests shorten the wait; 0 goes back to the random 30-59 s.
    void SetFixedIntervalMs(int ms) { m_fixedMs = ms; }

signals:
    void CommandSent(TKeepAliveCommand command);

private:
    void Fire();
    void Rearm();

    QPointer<TRemoteSession> m_client;
    QTimer *m_timer;
    int m_fixedMs = 0;
};
