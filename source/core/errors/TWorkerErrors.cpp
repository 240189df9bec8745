/*
 * Routes exceptions caught on worker threads to one process-wide handler, kept behind a mutex
 * because it is set from one thread and read from whichever thread fails. Guard runs a piece of
 * work and sends anything it throws to ReportCurrent, which turns the active exception into a
 * TError and passes it to the handler or, without one, logs it.
 */
#include "errors/TWorkerErrors.h"

#include "errors/tvCallStack.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace TWorkerErrors {

namespace {

QMutex g_lock;
THandler g_handler;

THandler handler()
{
    // A copy is taken under the lock and called after it is released, so a slow handler, or one
    // that calls SetHandler, neither blocks other threads nor deadlocks.
    QMutexLocker lock(&g_lock);
    return g_handler;
}

} // namespace

void SetHandler(THandler newHandler)
{
    QMutexLocker lock(&g_lock);
    g_handler = std::move(newHandler);
}

void ReportCurrent(const QString &where)
{
    TError error;
    error.Where = where;
    try {
        // A bare throw needs an active exception, so this works only inside a catch block; without
        // one it calls std::terminate.
        throw; // the error being handled
    } catch (const std::exception &e) {
        error.ClassName = TCallStack::Demangle(typeid(e).name());
        error.Message = QString::fromLocal8Bit(e.what());
    } catch (abi::__forced_unwind &) {
        throw; // a thread being cancelled must go on unwinding
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        error.ClassName = type ? TCallStack::Demangle(type->name()) : QStringLiteral("unknown exception");
        // An exception not derived from std::exception carries no message, so only its class name
        // is reported.
        error.HasMessage = false;
    }
    if (const THandler report = handler())
        report(error);
    else
        qCritical("%s: %s: %s", qPrintable(where), qPrintable(error.ClassName), qPrintable(error.Message));
}

bool Guard(const QString &where, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (abi::__forced_unwind &) {
        throw;
    } catch (...) {
        ReportCurrent(where);
        return false;
    }
}

} // namespace TWorkerErrors
