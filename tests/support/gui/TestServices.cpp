/*
 * Holds one TServices per test process: Get makes it lazily and registers End once as a Qt post
 * routine, so the services end while the application object still exists.
 */
#include "TestServices.h"

#include "Host/TServices.h"

#include <QCoreApplication>

#include <memory>

namespace {
std::unique_ptr<TServices> &services()
{
    static std::unique_ptr<TServices> instance;
    return instance;
}
} // namespace

TServices &TestServices::Get()
{
    static bool endRegistered = false;
    if (!endRegistered) {
        // Ended while the application object still exists, like the program's.
        qAddPostRoutine(&TestServices::End);
        endRegistered = true;
    }
    if (!services())
        services() = std::make_unique<TServices>();
    return *services();
}

void TestServices::End() { services().reset(); }
