#pragma once

// QTest's QTRY_* and QVERIFY macros report to QTest's own result log,
// which these GoogleTest programs never read: a wait that timed out would
// just return from the test, and the test would pass. These wait the same
// way and fail the GoogleTest test instead. Include after <QTest>.

#include <QTest>

#include <gtest/gtest.h>

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                           \
    do {                                                                                                               \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, (timeout)));                         \
        ASSERT_EQ((actual), (expected)) << "after waiting " << (timeout) << " ms";                                     \
    } while (false)

#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(condition, timeout)                                                                   \
    do {                                                                                                               \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, (timeout)));                   \
        ASSERT_TRUE(condition) << "after waiting " << (timeout) << " ms";                                              \
    } while (false)

#undef QTRY_VERIFY
#define QTRY_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 5000)

#undef QVERIFY
#define QVERIFY(condition) ASSERT_TRUE(condition)
