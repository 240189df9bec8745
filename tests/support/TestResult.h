#pragma once

#include "base/TResult.h"

#include <QTest>

// Verifies that an operation returning a TResult succeeded; a failure fails the test with the
// operation's own message. The expression is evaluated once.
#define VERIFY_RESULT(expression)                                                                  \
    do {                                                                                           \
        const auto &verifiedResult_ = (expression);                                                \
        QVERIFY2(verifiedResult_.ok(), qPrintable(verifiedResult_.error()));                       \
    } while (false)
