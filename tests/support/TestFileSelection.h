#pragma once

// The tests of one folder share one program, and CTest runs each test file
// in a process of its own, as if it were a program by itself:
//   store_tests --test-file=ItemCategory_test
// runs the tests defined in ItemCategory_test.cpp only. A --gtest_filter
// given as well narrows that set further.

namespace quorvane::test {

// Takes --test-file=NAME out of argv, before GoogleTest and Qt read it.
// Call before ::testing::InitGoogleTest.
void takeTestFileArgument(int& argc, char** argv);

// Narrows GoogleTest's filter to the tests of the file named on the command
// line, if one was. Call after ::testing::InitGoogleTest. False when the
// file named holds no test: a wrong name must not pass as an empty success.
bool selectTestFile();

} // namespace quorvane::test
