#pragma once

#include <QString>

#include <functional>

// Errors of worker threads (find in files, the comparison, the internal server's connections).
// What a thread's own work throws would end the program; caught at the top of that work it goes
// to the handler the program installs - the error report, shown on the user-interface thread -
// and the program goes on.
namespace TWorkerErrors {

struct TError
{
    QString ClassName;      // the error's type
    QString Message;        // its message, when it is of the error base class
    bool HasMessage = true;
    QString Where;          // the work that failed ("FindInFiles")
};

using THandler = std::function<void(const TError &error)>;

// Installed once by the program; called on the failing thread. Without one the error is logged.
void SetHandler(THandler handler);

// Inside a catch block: hands the error being handled to the handler.
void ReportCurrent(const QString &where);

// Runs work on the calling (worker) thread; an error it throws is reported and false returned.
bool Guard(const QString &where, const std::function<void()> &work);

} // namespace TWorkerErrors
