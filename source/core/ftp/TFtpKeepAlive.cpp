/*
 * Runs a single-shot timer that, each time it fires while the session is connected, rearms itself
 * with a new random (or fixed) wait and then, unless the session is busy, sends one randomly
 * chosen background command and reports it through CommandSent. The session's TransferBegin stops
 * the timer and its TransferEnd restarts it. A disconnect stops it, and Start does nothing while
 * the session is disconnected.
 */
#include "ftp/TFtpKeepAlive.h"

#include "ftp/TRemoteSession.h"

#include <QRandomGenerator>
#include <QTimer>

int NextKeepAliveIntervalMs(QRandomGenerator &random)
{
    return int(random.bounded(30, 60)) * 1000;
}

TKeepAliveCommand ChooseKeepAliveCommand(QRandomGenerator &random)
{
    // bounded(4) gives 0 to 3, which map onto the four enum values in their declared order.
    return TKeepAliveCommand(random.bounded(4));
}

TFtpKeepAlive::TFtpKeepAlive(TRemoteSession *client, QObject *parent)
    : QObject(parent), m_client(client), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // Only IntervalMs sees this value before the first start; every start goes through Rearm,
    // which passes its own interval.
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, &TFtpKeepAlive::Fire);
    connect(client, &TRemoteSession::TransferBegin, this, &TFtpKeepAlive::Stop);
    connect(client, &TRemoteSession::TransferEnd, this, &TFtpKeepAlive::Start);
    connect(client, &TRemoteSession::ConnectedChanged, this, [this](bool connected) {
        if (!connected)
            Stop();
    });
}

void TFtpKeepAlive::Start()
{
    if (m_client && m_client->IsConnected())
        Rearm();
}

void TFtpKeepAlive::Stop()
{
    m_timer->stop();
}

bool TFtpKeepAlive::IsActive() const
{
    return m_timer->isActive();
}

int TFtpKeepAlive::IntervalMs() const
{
    return m_timer->interval();
}

void TFtpKeepAlive::Rearm()
{
    m_timer->start(m_fixedMs > 0 ? m_fixedMs : NextKeepAliveIntervalMs(*QRandomGenerator::global()));
}

void TFtpKeepAlive::Fire()
{
    if (!m_client || !m_client->IsConnected()) {
        Stop();
        return;
    }
    // Rearming comes before the busy check, so a busy session is tried again after the next
    // interval instead of leaving the timer stopped.
    Rearm();
    if (m_client->IsBusy())
        return; // the user's own command keeps the session alive
    const TKeepAliveCommand command = ChooseKeepAliveCommand(*QRandomGenerator::global());
    switch (command) {
    case TKeepAliveCommand::kaList:
        m_client->BackgroundList();
        break;
    case TKeepAliveCommand::kaPwd:
        m_client->BackgroundCommand(QStringLiteral("PWD"));
        break;
    case TKeepAliveCommand::kaRest0:
        m_client->BackgroundCommand(QStringLiteral("REST 0"));
        break;
    case TKeepAliveCommand::kaNoop:
        m_client->BackgroundCommand(QStringLiteral("NOOP"));
        break;
    }
    emit CommandSent(command);
}
