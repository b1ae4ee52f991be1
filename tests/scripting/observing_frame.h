// SPDX-License-Identifier: BSD-3-Clause
// A frame that hands everything to another frame and runs a hook whenever its colour space is
// asked for (which a copy does while it converts), so a test can look at or change process state
// in the middle of a measurement.
#pragma once

#include <functional>
#include <memory>

#include "mediaframework.h"

// Both bases sit on one object, so the wrapper can stand wherever a frame is expected. Setters
// forward as well as getters, so whatever is set through the wrapper lands on the wrapped frame.
class ObservingFrame final : public zel::IObject, public zel::IVideoFrame {
public:
    using Frame = zel::InterfaceRef<zel::IVideoFrame>;

    static Frame Wrap(const Frame& inner, std::function<void()> onColorSpace) {
        const auto frame = std::make_shared<ObservingFrame>(inner, std::move(onColorSpace));
        return Frame::FromObject(frame);
    }

    ObservingFrame(Frame inner, std::function<void()> onColorSpace)
        : inner_(std::move(inner)), onColorSpace_(std::move(onColorSpace)) {}

    // Only the frame interface is answered by the wrapper; any other id gets the inner object's
    // own pointer, and calls through that never reach the hook. The cast matters because the
    // result is a void pointer: with two bases, the frame part can lie at another address than the
    // object itself.
    void* QueryInterface(const zel::Guid& id) override {
        if (id == zel::IVideoFrame::kInterfaceId) return static_cast<zel::IVideoFrame*>(this);
        return inner_.object()->QueryInterface(id);
    }

    zel::ColorSpace GetColorSpace() const override {
        // The hook runs before the inner frame is asked, so state it changes is already in place
        // when the colour space is read. It runs again on every call; an empty function is
        // skipped, since calling one would throw.
        if (onColorSpace_) onColorSpace_();
        return inner_->GetColorSpace();
    }
    zel::Rect GetBounds() const override { return inner_->GetBounds(); }
    zel::PixelAspectRatio GetPixelAspectRatio() const override { return inner_->GetPixelAspectRatio(); }
    zel::PixelFormat GetPixelType() const override { return inner_->GetPixelType(); }
    bool GetReadOnly() const override { return inner_->GetReadOnly(); }
    zel::FieldType GetFieldType() const override { return inner_->GetFieldType(); }
    void SetFieldType(zel::FieldType fieldType) override { inner_->SetFieldType(fieldType); }
    int GetAlphaType() const override { return inner_->GetAlphaType(); }
    void SetAlphaType(int alphaType) override { inner_->SetAlphaType(alphaType); }
    bool GetHasAlpha() const override { return inner_->GetHasAlpha(); }
    zel::ExtendedAttributes GetExtendedAttributes() const override { return inner_->GetExtendedAttributes(); }
    void SetExtendedAttributes(const zel::ExtendedAttributes& attributes) override {
        inner_->SetExtendedAttributes(attributes);
    }
    // The duplicate is the inner frame's own and is not wrapped again here, so the hook does not
    // follow it.
    Frame Duplicate() const override { return inner_->Duplicate(); }
    bool GetOptionalRect(zel::Rect& rect) const override { return inner_->GetOptionalRect(rect); }
    void SetOptionalRect(const zel::Rect& rect) override { inner_->SetOptionalRect(rect); }
    void SetName(const std::string& name) override { inner_->SetName(name); }
    std::string GetName() const override { return inner_->GetName(); }

private:
    const Frame inner_;
    const std::function<void()> onColorSpace_;
};
