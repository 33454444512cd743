#pragma once

// QtTest's checks (QVERIFY, QCOMPARE and their waiting QTRY_ forms) report
// to QtTest's own log, which a GoogleTest program never reads: a failing
// one only returns from the test body, and the test passes. Every test
// file gets them as GoogleTest assertions instead.
#include <QTest>
#include <gtest/gtest.h>

#undef QVERIFY
#define QVERIFY(statement) ASSERT_TRUE(static_cast<bool>(statement)) << #statement

#undef QVERIFY2
#define QVERIFY2(statement, description) ASSERT_TRUE(static_cast<bool>(statement)) << #statement << ": " << (description)

#undef QCOMPARE
#define QCOMPARE(actual, expected) ASSERT_TRUE((actual) == (expected)) << #actual " == " #expected

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                                    \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return static_cast<bool>(expr); }, timeout)) << "waited for " #expr

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                       \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return (actual) == (expected); }, timeout))                               \
        << "waited for " #actual " == " #expected

#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 30000)
