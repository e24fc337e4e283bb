#pragma once
// Qt's QTRY_ waits report a wait that ran out to Qt's own test log, which a GoogleTest run never
// reads: the test returned there and passed. These fail the GoogleTest test where they stand and
// return from the function, as Qt's return, saying what was waited for. Qt's default wait (5 s).
#include <QTest>
#include <gtest/gtest.h>

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                    \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return bool(expr); }, (timeout)))          \
        << "waited " << (timeout) << " ms for " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                          \
    do {                                                                            \
        (void)QTest::qWaitFor([&]() { return bool((expr) == (expected)); }, (timeout)); \
        ASSERT_EQ((expr), (expected)) << "after waiting " << (timeout) << " ms for " #expr; \
    } while (false)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 5000)
