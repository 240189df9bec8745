#pragma once

#include "ISecretStore.h"

class TIniFileEx;

// The secret store without a keyring: the values stay in an INI file of the program, enciphered
// as they always were (tvSecurity.h). A key "<store>/<section>/<name>" is the value <name> of
// [<section>]; the store part only tells the files apart and must be the one given here.
class TFileSecretStore : public ISecretStore
{
public:
    TFileSecretStore(TIniFileEx &file, QString storeName);

    bool IsKeyring() const override { return false; }
    QString Description() const override;
    void ReadSecret(const QString &key, QObject *context, TRead done) override;
    void WriteSecret(const QString &key, const QString &secret, QObject *context, TDone done) override;
    void DeleteSecret(const QString &key, QObject *context, TDone done) override;

    // The same, at once (the file is in memory).
    TResult<QString> Read(const QString &key) const;
    TResult<void> Write(const QString &key, const QString &secret);
    TResult<void> Delete(const QString &key);

private:
    struct TPlace
    {
        QString Section;
        QString Name;
    };
    TResult<TPlace> PlaceOf(const QString &key) const;

    TIniFileEx &m_file;
    QString m_storeName;
};
