#include "Errors/tvApplication.h"

#include "Errors/tvExceptionForm.h"
#include "errors/TWorkerErrors.h"
#include "errors/tvCallStack.h"

#include <QThread>

#include <cxxabi.h>
#include <exception>
#include <sys/syscall.h>
#include <typeinfo>
#include <unistd.h>

namespace {

// Fills in what the throw hook recorded for this thread, when it was a throw of this type.
void addThrowSite(TReportedError &error)
{
    const TCallStack::TRecorded recorded = TCallStack::TakeLastThrow();
    if (recorded.Lines.isEmpty() || (!error.ClassName.isEmpty() && recorded.TypeName != error.ClassName))
        return;
    error.ExceptionStack = {recorded.Taken, recorded.Lines};
    error.Address = recorded.Address;
}

void report(TReportedError error)
{
    addThrowSite(error);
    if (QThread::currentThread() == qApp->thread()) {
        ShowExceptionReport(error);
        return;
    }
    error.ThreadId = qint64(::syscall(SYS_gettid));
    const QString name = QThread::currentThread()->objectName();
    error.ThreadDescription = name.isEmpty() ? QStringLiteral("worker thread %1").arg(error.ThreadId) : name;
    QMetaObject::invokeMethod(qApp, [error] { ShowExceptionReport(error); }, Qt::BlockingQueuedConnection);
}

// An error caught at the top of a worker's own work (no event loop of its own): reported on the
// user-interface thread without waiting there, since the window may itself be waiting for the
// worker to end (a comparison being closed, a search being stopped).
void reportFromWorker(const TWorkerErrors::TError &caught)
{
    TReportedError error;
    error.ClassName = caught.ClassName;
    error.Message = caught.Message;
    error.HasMessage = caught.HasMessage;
    addThrowSite(error);
    if (QThread::currentThread() == qApp->thread()) {
        ShowExceptionReport(error);
        return;
    }
    error.ThreadId = qint64(::syscall(SYS_gettid));
    const QString name = QThread::currentThread()->objectName();
    error.ThreadDescription = name.isEmpty() ? QStringLiteral("%1 thread %2").arg(caught.Where).arg(error.ThreadId) : name;
    QMetaObject::invokeMethod(qApp, [error] { ShowExceptionReport(error); }, Qt::QueuedConnection);
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    TCallStack::SetThrowTracking(true);
    TWorkerErrors::SetHandler(reportFromWorker);
}

TApplication::~TApplication()
{
    TWorkerErrors::SetHandler({});
    TCallStack::SetThrowTracking(false);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        TReportedError error;
        error.ClassName = TCallStack::Demangle(typeid(e).name());
        error.Message = QString::fromLocal8Bit(e.what());
        report(error);
    } catch (abi::__forced_unwind &) {
        throw; // a thread being cancelled must go on unwinding
    } catch (...) {
        // Not of the error base class: the report names its type instead of a message.
        TReportedError error;
        const std::type_info *type = abi::__cxa_current_exception_type();
        error.ClassName = type ? TCallStack::Demangle(type->name()) : QStringLiteral("unknown exception");
        error.HasMessage = false;
        report(error);
    }
    return false;
}
