/*
 * Reads, writes and deletes secrets in the desktop keyring through QtKeychain jobs. Each call
 * creates a job for the service name given at construction. It connects the job's finished signal
 * to a lambda that turns the job's error state into a result for the caller's callback, then
 * starts the job. SessionHasKeyring is a separate check of the session bus for the Secret Service.
 */
#include "TKeyringSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>

namespace {

const QString cSecretService = QStringLiteral("org.freedesktop.secrets");

QString JobError(const QString &what, const QKeychain::Job &job)
{
    return QStringLiteral("Cannot %1 the desktop keyring: %2").arg(what, job.errorString());
}

} // namespace

TKeyringSecretStore::TKeyringSecretStore(QString serviceName)
    : m_serviceName(std::move(serviceName))
{
}

bool TKeyringSecretStore::SessionHasKeyring()
{
    // Without an address Qt would try to launch a bus of its own; a session without one has
    // no keyring for us.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // A bus that failed to connect, or one with no interface, counts as no keyring.
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A running service is enough; otherwise a service that D-Bus can start on demand also counts.
    if (bus.interface()->isServiceRegistered(cSecretService).value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    // A failed reply to the activatable-names query counts as no keyring.
    return activatable.isValid() && activatable.value().contains(cSecretService);
}

void TKeyringSecretStore::ReadSecret(const QString &key, QObject *context, TRead done)
{
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName);
    // With auto-delete the job frees itself after finished, so nothing here keeps the pointer.
    job->setAutoDelete(true);
    job->setKey(key);
    // With a context object, Qt drops the connection when that object is destroyed, so done is not
    // called for a receiver that is gone; without one the job itself is the context. An empty done
    // is allowed and simply ignored.
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job, [done = std::move(done)](QKeychain::Job *finished) {
        if (!done)
            return;
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        // A missing entry is not treated as a failure: it is reported as an empty string, the same
        // way as a stored empty secret.
        if (read->error() == QKeychain::NoError)
            done(read->textData());
        else if (read->error() == QKeychain::EntryNotFound)
            done(QString());
        else
            done(TFailure(JobError(QStringLiteral("read from"), *read)));
    });
    job->start();
}

void TKeyringSecretStore::WriteSecret(const QString &key, const QString &secret, QObject *context, TDone done)
{
    auto *job = new QKeychain::WritePasswordJob(m_serviceName);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(secret);
    // Same context rule as ReadSecret; success is reported as an empty TResult<void>.
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job, [done = std::move(done)](QKeychain::Job *finished) {
        if (!done)
            return;
        if (finished->error() == QKeychain::NoError)
            done(TResult<void>());
        else
            done(TFailure(JobError(QStringLiteral("write to"), *finished)));
    });
    job->start();
}

void TKeyringSecretStore::DeleteSecret(const QString &key, QObject *context, TDone done)
{
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context ? context : job, [done = std::move(done)](QKeychain::Job *finished) {
        if (!done)
            return;
        // Deleting an entry that does not exist counts as success, so a delete can be repeated
        // without error.
        if (finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound)
            done(TResult<void>());
        else
            done(TFailure(JobError(QStringLiteral("delete from"), *finished)));
    });
    job->start();
}
