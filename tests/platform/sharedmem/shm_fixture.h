// A "UMBufMap" of the test's own: a base name of its own through OV_SHARED_FRAME_NAME, so that
// its frame memories never meet a running viewer's; made as the viewer makes it and removed
// with the fixture, or by the test's leftover guard when the test is interrupted.
#pragma once

#include "include/ov/frame.h"
#include "platform/sharedmem/shared_frame_io.h"
#include "platform/sharedmem/shared_memory.h"
#include "tests/support/leftover_guard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

class SharedFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mapName_ = std::string("OvTest-") + std::to_string(getpid()) + "-" + info->name();
        for (char& c : mapName_)
            if (c == '/') c = '_';
        setenv("OV_SHARED_FRAME_NAME", mapName_.c_str(), 1);
        ovtest::Leftovers().watchMemories(platform::SharedFramePrefix().substr(1));
        // A name of this process's kind that nothing has made yet.
        objectName_ = platform::SharedFramePrefix() + std::to_string(getpid()) + "-0000000000000000";
    }
    void TearDown() override
    {
        owner_.Close();
        unsetenv("OV_SHARED_FRAME_NAME");
    }
    // This process's frame memory; objectName_ becomes its name.
    void create() {
        ASSERT_TRUE(platform::CreateSharedFrame(owner_));
        objectName_ = owner_.name();
    }

    std::string mapName_;
    std::string objectName_;
    platform::SharedMemoryOwner owner_;
};
