#pragma once

#include "security/ISecretStore.h"

// The desktop keyring through the Secret Service (QtKeychain): each secret is an item of the
// service "Ambrix" named by its key. The jobs run asynchronously on the D-Bus connection; the
// window never waits for them.
class TKeyringSecretStore : public ISecretStore
{
public:
    explicit TKeyringSecretStore(QString serviceName = QStringLiteral("Ambrix"));

    // Whether this session has a Secret Service keyring: a session bus (never started on demand)
    // on which the service is running or can be started.
    static bool SessionHasKeyring();

    bool IsKeyring() const override { return true; }
    QString Description() const override { return QStringLiteral("the desktop keyring"); }
    void ReadSecret(const QString &key, QObject *context, TRead done) override;
    void WriteSecret(const QString &key, const QString &secret, QObject *context, TDone done) override;
    void DeleteSecret(const QString &key, QObject *context, TDone done) override;

private:
    QString m_serviceName;
};
