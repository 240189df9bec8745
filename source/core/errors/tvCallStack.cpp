#include "errors/tvCallStack.h"

#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <typeinfo>

namespace {

constexpr int cMaxFrames = 64;

std::atomic<bool> g_tracking{false};

// Plain storage only: this is written on the throw path, where nothing may throw again.
struct TThrowRecord
{
    void *Frames[cMaxFrames];
    int Count = 0;
    qint64 Msecs = 0;
    const std::type_info *Type = nullptr;
};
thread_local TThrowRecord t_lastThrow;

using TCxaThrow = void (*)(void *, void *, void (*)(void *));

TCxaThrow realThrow()
{
    static const TCxaThrow real = reinterpret_cast<TCxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

} // namespace

// Every throw in the process passes here before the runtime unwinds; the record is what the error
// report shows as the exception stack.
// The runtime declares the type argument as void *; it is the thrown type's std::type_info.
extern "C" void __cxa_throw(void *object, void *type, void (*destructor)(void *))
{
    if (g_tracking.load(std::memory_order_relaxed)) {
        t_lastThrow.Count = backtrace(t_lastThrow.Frames, cMaxFrames);
        t_lastThrow.Msecs = QDateTime::currentMSecsSinceEpoch();
        t_lastThrow.Type = static_cast<const std::type_info *>(type);
    }
    TCxaThrow real = realThrow();
    if (!real)
        std::abort();
    real(object, type, destructor);
    __builtin_unreachable();
}

QString TCallStack::Demangle(const char *mangledName)
{
    if (!mangledName || !*mangledName)
        return {};
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && demangled ? demangled : mangledName);
    std::free(demangled);
    return result;
}

QString TCallStack::FormatFrame(const void *address)
{
    const QString where = QString::number(quintptr(address), 16).toUpper().rightJustified(8, QLatin1Char('0'));
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return QStringLiteral("(%1)").arg(where);
    const QString module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    if (!info.dli_sname || !info.dli_saddr)
        return QStringLiteral("(%1){%2} +%3")
            .arg(where, module, QString::number(quintptr(address) - quintptr(info.dli_fbase), 16).toUpper());
    return QStringLiteral("(%1){%2} %3 +%4")
        .arg(where, module, Demangle(info.dli_sname),
             QString::number(quintptr(address) - quintptr(info.dli_saddr), 16).toUpper());
}

QStringList TCallStack::Capture(int skip)
{
    void *frames[cMaxFrames];
    const int count = backtrace(frames, cMaxFrames);
    QStringList lines;
    for (int i = 1 + qMax(0, skip); i < count; ++i)
        lines << FormatFrame(frames[i]);
    return lines;
}

void TCallStack::SetThrowTracking(bool on)
{
    if (on) {
        // The first backtrace loads the unwinder; do that here rather than inside a throw.
        void *frame[1];
        backtrace(frame, 1);
    }
    g_tracking.store(on, std::memory_order_relaxed);
}

bool TCallStack::ThrowTracking() { return g_tracking.load(std::memory_order_relaxed); }

TCallStack::TRecorded TCallStack::TakeLastThrow()
{
    TRecorded recorded;
    if (t_lastThrow.Count <= 0)
        return recorded;
    recorded.Taken = QDateTime::fromMSecsSinceEpoch(t_lastThrow.Msecs);
    // Frame 0 is the hook itself; the throw expression is the next one.
    for (int i = 1; i < t_lastThrow.Count; ++i)
        recorded.Lines << FormatFrame(t_lastThrow.Frames[i]);
    if (t_lastThrow.Count > 1)
        recorded.Address = quintptr(t_lastThrow.Frames[1]);
    if (t_lastThrow.Type)
        recorded.TypeName = Demangle(t_lastThrow.Type->name());
    t_lastThrow = TThrowRecord();
    return recorded;
}
