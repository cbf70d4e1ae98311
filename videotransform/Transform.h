// The client video transform: the one creatable class of QNRClientVideoFilter. The network
// player calls TransformFrame for every decoded frame on its streaming thread; the frame goes,
// behind a header with a new frame number, into the shared frame memory "UMBufMap" that the
// viewer process it runs in made for itself and polls.
#pragma once

#include "include/ov/shared_frame.h"
#include "platform/mediaplayer/custom_video_transform.h"

#include <atomic>
#include <cstdint>

namespace videotransform {

// Writes into the frame memory of this process (platform::SharedFrameObjectName): 0 written,
// 1 there is none, 2 it exists but cannot be mapped. Holds the hand-over lock exclusively while
// it writes the header and the pixels.
int WriteSharedFrame(const std::uint8_t* frame, const ov::SharedFrameHeader& values);

// Live objects and server locks: the library may be unloaded when both are 0.
extern std::atomic<long> g_objectCount;
extern std::atomic<long> g_lockCount;

class Transform final : public platform::ICustomVideoTransform {
public:
    Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    platform::com::HRESULT QueryInterface(const platform::com::GUID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    platform::com::HRESULT TransformFrame(const char16_t* command, platform::CustomFrameRecord* frame,
                                          platform::CustomFrameResult** result) override;

private:
    ~Transform();
    std::atomic<std::uint32_t> references_{1};
};

class TransformFactory final : public platform::com::IClassFactory {
public:
    platform::com::HRESULT QueryInterface(const platform::com::GUID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    platform::com::HRESULT CreateInstance(platform::com::IUnknown* outer, const platform::com::GUID& iid,
                                          void** object) override;
    platform::com::HRESULT LockServer(bool lock) override;
};

}  // namespace videotransform
