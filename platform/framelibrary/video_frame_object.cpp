// SPDX-License-Identifier: BSD-3-Clause
// The frame library's script class "VideoFrame".
#include "framelibrary.h"

namespace VF {

namespace {

using namespace zel::scripting;

constexpr std::uint32_t kReadOnlyPropertyFlags = MakeItemFlags(ItemKind::kProperty, false, 0x80000, 0);

// Nothing refers to this object by name; constructing it is what passes on the class's initiator.
const ScriptObjectDefinitionRegistrar kVideoFrameRegistration(MakeScriptObjectDefinitionInitiator<VideoFrameObject>());

}  // namespace

VideoFrameObject::VideoFrameObject() : ScriptObject(GetClassname()) {}

// Delegates so that the base gets its class name in one place; frame_ is set without the lock, as
// no other thread can know the object yet.
VideoFrameObject::VideoFrameObject(const zel::InterfaceRef<zel::IVideoFrame>& frame) : VideoFrameObject() {
    frame_ = frame;
}

VideoFrameObject::~VideoFrameObject() = default;

const char* VideoFrameObject::GetClassname() { return "VideoFrame"; }

const char* VideoFrameObject::GetDescription() { return "VideoFrame exposes a video frame to scripts"; }

void VideoFrameObject::DefineObject() {
    DefineItem(MakeMemberItem<VideoFrameObject>(kReadOnlyPropertyFlags, "width", MakePropertyType<unsigned int>(),
                                                &VideoFrameObject::GetWidth, "The width of the frame in pixels"));
    DefineItem(MakeMemberItem<VideoFrameObject>(kReadOnlyPropertyFlags, "height", MakePropertyType<unsigned int>(),
                                                &VideoFrameObject::GetHeight, "The height of the frame in pixels"));
}

// The guard outlives the building of the return value, so the reference is copied under the lock.
zel::InterfaceRef<zel::IVideoFrame> VideoFrameObject::GetVideoFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frame_;
}

// An empty reference is accepted; width and height then read 0.
void VideoFrameObject::SetVideoFrame(const zel::InterfaceRef<zel::IVideoFrame>& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    frame_ = frame;
}

// The null test and GetBounds use one local reference, so a SetVideoFrame in between cannot change
// the frame under them.
unsigned int VideoFrameObject::GetWidth() const {
    const zel::InterfaceRef<zel::IVideoFrame> frame = GetVideoFrame();
    return frame ? static_cast<unsigned int>(frame->GetBounds().width) : 0u;
}

// Takes its own reference, separate from GetWidth: if 1920x1080 is replaced by 1280x720 between
// the two calls, they give 1920 and 720.
unsigned int VideoFrameObject::GetHeight() const {
    const zel::InterfaceRef<zel::IVideoFrame> frame = GetVideoFrame();
    return frame ? static_cast<unsigned int>(frame->GetBounds().height) : 0u;
}

}  // namespace VF
