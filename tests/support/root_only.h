// Tests that need root (another user of their own, a mount or network namespace) skip with their
// reason on an ordinary account. With OV_REQUIRE_ROOT_TESTS=1 in the environment (CI sets it) such
// a skip fails instead, so that a run that cannot make them is never green without them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ovtest {

inline bool RootTestsRequired() {
    const char* value = std::getenv("OV_REQUIRE_ROOT_TESTS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace ovtest

// Leaves the test: skipped with `reason`, or failed when root tests are required.
#define OV_SKIP_ROOT_TEST(reason)                                                                           \
    do {                                                                                                    \
        const std::string ovSkipReason_ = (reason);                                                         \
        if (ovtest::RootTestsRequired()) FAIL() << "a test that needs root did not run: " << ovSkipReason_; \
        GTEST_SKIP() << ovSkipReason_;                                                                      \
    } while (0)
