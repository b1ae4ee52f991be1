// SPDX-License-Identifier: BSD-3-Clause
// Converters and factories that record what the front end asks of them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "conversion/ConverterCache.h"

namespace csctest {

// Answers every call with a fixed result and remembers what it was handed.
class RecordingConverter : public CSC::IColorSpaceConverter {
public:
    explicit RecordingConverter(int result = 0) : result_(result) {}

    int ConvertBuffers(void* source, int sourceRowBytes, void* destination, int destinationRowBytes, int width,
                       int height, const zel::Guid* key) override {
        bufferCalls.fetch_add(1);
        lastSource = source;
        lastSourceRowBytes = sourceRowBytes;
        lastDestination = destination;
        lastDestinationRowBytes = destinationRowBytes;
        lastWidth = width;
        lastHeight = height;
        if (key) lastKey = *key;
        return result_;
    }
    int ConvertVideoFrame(zel::InterfaceRef<zel::IVideoFrame>&, const zel::Guid* key) override {
        frameCalls.fetch_add(1);
        if (key) lastKey = *key;
        return result_;
    }

    std::atomic<int> bufferCalls{0};
    std::atomic<int> frameCalls{0};
    void* lastSource = nullptr;
    int lastSourceRowBytes = 0;
    void* lastDestination = nullptr;
    int lastDestinationRowBytes = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    zel::Guid lastKey;

private:
    int result_;
};

// What one factory call was given.
using FactoryRequest = CSC::ConversionRequest;

// A factory that counts its calls, keeps the requests and builds what make returns.
class CountingFactory {
public:
    using Make = std::function<CSC::ConverterHandle(const FactoryRequest&)>;

    explicit CountingFactory(Make make = [](const FactoryRequest&) { return std::make_shared<RecordingConverter>(); })
        : make_(std::move(make)) {}

    CSC::ConverterFactory AsFactory() {
        return [this](const FactoryRequest& request) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            calls.fetch_add(1);
            return make_(request);
        };
    }

    std::vector<FactoryRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    std::atomic<int> calls{0};

private:
    Make make_;
    mutable std::mutex mutex_;
    std::vector<FactoryRequest> requests_;
};

}  // namespace csctest
