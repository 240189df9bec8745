/*
 * Stores secrets as values of an INI file held in memory and enciphered with EncryptText. A key
 * "<store>/<section>/<name>" is checked and split by PlaceOf into a section and a value name.
 * Read, Write and Delete act at once. The ISecretStore calls run the same work immediately and
 * only post the result through the event loop, so callers get the deferred report the interface
 * promises.
 */
#include "TFileSecretStore.h"

#include "ini/TIniFileEx.h"
#include "security/tvSecurity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {

// Reports from the event loop, like the keyring does, so that callers see one behaviour.
template <class TResultType, class TCallback>
void Later(QObject *context, TCallback done, TResultType result)
{
    // With no callback nothing is posted, though the work has already been done.
    if (!done)
        return;
    // A null context falls back to the application object. Qt drops a queued functor call whose
    // context object is destroyed before it runs.
    QMetaObject::invokeMethod(
        context ? context : QCoreApplication::instance(), [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
}

} // namespace

TFileSecretStore::TFileSecretStore(TIniFileEx &file, QString storeName)
    : m_file(file)
    , m_storeName(std::move(storeName))
{
}

QString TFileSecretStore::Description() const { return QFileInfo(m_file.FileName()).fileName(); }

TResult<TFileSecretStore::TPlace> TFileSecretStore::PlaceOf(const QString &key) const
{
    // Exactly three non-empty parts are needed, and the first must be this store's name. With
    // store "accounts", "accounts/x/Pass" gives section "x" and name "Pass", while
    // "accounts/x/y/Pass" has four parts and fails.
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.at(0) != m_storeName || parts.at(1).isEmpty() || parts.at(2).isEmpty())
        return TFailure(QStringLiteral("%1 keeps no secret named %2").arg(Description(), key));
    return TPlace{parts.at(1), parts.at(2)};
}

TResult<QString> TFileSecretStore::Read(const QString &key) const
{
    const TResult<TPlace> place = PlaceOf(key);
    if (!place)
        return TFailure(place.error());
    // A missing value and an empty one both read back as an empty string, which callers treat as
    // nothing stored.
    const QString stored = m_file.ReadString(place->Section, place->Name, QString());
    return stored.isEmpty() ? QString() : DecryptText(stored);
}

TResult<void> TFileSecretStore::Write(const QString &key, const QString &secret)
{
    const TResult<TPlace> place = PlaceOf(key);
    if (!place)
        return TFailure(place.error());
    // EncryptText turns an empty secret into an empty value, so writing "" reads back as nothing
    // stored.
    return m_file.WriteString(place->Section, place->Name, EncryptText(secret));
}

TResult<void> TFileSecretStore::Delete(const QString &key)
{
    const TResult<TPlace> place = PlaceOf(key);
    if (!place)
        return TFailure(place.error());
    // A secret that is not stored counts as deleted, so the call succeeds without touching the
    // file.
    if (!m_file.ValueExists(place->Section, place->Name))
        return {};
    return m_file.DeleteKey(place->Section, place->Name);
}

void TFileSecretStore::ReadSecret(const QString &key, QObject *context, TRead done)
{
    // Read runs here, synchronously; only its result waits for the event loop.
    Later(context, std::move(done), Read(key));
}

void TFileSecretStore::WriteSecret(const QString &key, const QString &secret, QObject *context, TDone done)
{
    Later(context, std::move(done), Write(key, secret));
}

void TFileSecretStore::DeleteSecret(const QString &key, QObject *context, TDone done)
{
    Later(context, std::move(done), Delete(key));
}
