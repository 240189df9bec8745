#pragma once

#include "base/TResult.h"

#include <QString>

#include <functional>

class QObject;

// Where the program keeps passwords (FTP accounts, the proxy, kept key passphrases). The
// program's services pick one at start: the desktop keyring when the session has one, otherwise
// the enciphered values in the program's own files as before.
//
// A key names one secret: "<store>/<section>/<name>", e.g. "accounts/{guid}/Pass". Every call
// returns at once and reports once, later, on the calling thread; nothing is reported after
// 'context' has been destroyed (a null context: the report is never cut off; done may be empty).
class ISecretStore
{
public:
    using TRead = std::function<void(const TResult<QString> &secret)>; // empty: nothing stored
    using TDone = std::function<void(const TResult<void> &result)>;

    virtual ~ISecretStore() = default;

    // True when the secrets live outside the program's files (the desktop keyring).
    virtual bool IsKeyring() const = 0;
    // For messages: "the desktop keyring", "accounts.dat".
    virtual QString Description() const = 0;

    virtual void ReadSecret(const QString &key, QObject *context, TRead done) = 0;
    virtual void WriteSecret(const QString &key, const QString &secret, QObject *context, TDone done) = 0;
    // Deleting a secret that is not stored succeeds.
    virtual void DeleteSecret(const QString &key, QObject *context, TDone done) = 0;
};

// The key of one secret.
inline QString SecretKey(const QString &store, const QString &section, const QString &name)
{
    return store + QLatin1Char('/') + section + QLatin1Char('/') + name;
}
