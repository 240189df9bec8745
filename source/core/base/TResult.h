#pragma once

// Folder base/: vocabulary types that every other folder may use; it includes nothing of the
// project, so that it can never close an include cycle.

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The failure side of a TResult: the message saying what went wrong, worded for the user (it is
// shown as it is). An operation returning TResult<T> returns TFailure(message) for any T.
class TFailure
{
public:
    explicit TFailure(QString message) : m_message(std::move(message)) {}

    const QString &error() const & { return m_message; }
    QString error() && { return std::move(m_message); }

private:
    QString m_message;
};

// The outcome of an operation that can fail: either its value or the message of its failure,
// never both. The one shape for recoverable errors; the window that started the operation
// decides how to show the message. Asking a failed result for its value is a programming
// error and throws std::bad_variant_access.
template <typename T>
class TResult
{
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, TFailure>);

public:
    // A success; implicit where T is, so that an operation can return its value as it is.
    template <typename U = T>
        requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, TResult>
                 && !std::is_same_v<std::remove_cvref_t<U>, TFailure>)
    explicit(!std::is_convertible_v<U &&, T>) TResult(U &&value)
        : m_data(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    TResult(TFailure failure) : m_data(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(m_data); }
    const T &value() const & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    // The message of a failure; empty for a success.
    QString error() const { return ok() ? QString() : std::get<1>(m_data).error(); }

private:
    std::variant<T, TFailure> m_data;
};

// An operation that yields nothing but success or failure. Default-constructed it is a success,
// so such an operation ends with "return {};".
template <>
class TResult<void>
{
public:
    TResult() = default;
    TResult(TFailure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }

    // The message of a failure; empty for a success.
    QString error() const { return m_failure ? m_failure->error() : QString(); }

private:
    std::optional<TFailure> m_failure;
};
