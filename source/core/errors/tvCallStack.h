#pragma once

#include <QDateTime>
#include <QStringList>

// Call stacks for the error report. A stack line names the module, the routine when the symbol is
// known and the offset into that routine.
//
// With throw tracking on, every C++ throw records the stack it was thrown from (per thread), so
// that the report can show where an error arose and not only where it was caught.
class TCallStack
{
public:
    TCallStack() = delete;

    struct TRecorded
    {
        QDateTime Taken;
        QStringList Lines;
        quintptr Address = 0; // the first frame of the throw, 0 when nothing is recorded
        QString TypeName;     // the thrown type, demangled
    };

    // The calling thread's stack, without the `skip` innermost frames (this function is never in it).
    static QStringList Capture(int skip = 0);
    static QString FormatFrame(const void *address);
    static QString Demangle(const char *mangledName);

    static void SetThrowTracking(bool on);
    static bool ThrowTracking();
    // The stack of the latest throw on this thread; taking it clears it.
    static TRecorded TakeLastThrow();
};
