// A "UMBufMap" of the test's own: a unique mapping name through OV_SHARED_FRAME_NAME, created
// as the viewer creates it and removed with the fixture.
#pragma once

#include "include/ov/frame.h"
#include "platform/sharedmem/shared_frame_io.h"
#include "platform/sharedmem/shared_memory.h"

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
        objectName_ = platform::SharedFrameObjectName();
    }
    void TearDown() override
    {
        owner_.Close();
        unsetenv("OV_SHARED_FRAME_NAME");
    }
    void create() { ASSERT_TRUE(owner_.Create(objectName_, ov::kSharedFrameMapSize)); }

    std::string mapName_;
    std::string objectName_;
    platform::SharedMemoryOwner owner_;
};
