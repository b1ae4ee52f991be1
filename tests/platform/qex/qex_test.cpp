// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qex.h"

namespace {

// Restores the host defaults after each test, whatever it changed.
class HostSettings : public ::testing::Test {
protected:
    void TearDown() override {
        QEX::SetApplicationType(0);
        QEX::SetAbleToSupportColorManagement(true);
    }
};

TEST_F(HostSettings, DefaultsAndChanges) {
    EXPECT_EQ(QEX::GetApplicationType(), 0);
    EXPECT_TRUE(QEX::IsAbleToSupportColorManagement());
    for (int type : {1, 2, 16, -3}) {
        QEX::SetApplicationType(type);
        EXPECT_EQ(QEX::GetApplicationType(), type);
    }
    QEX::SetAbleToSupportColorManagement(false);
    EXPECT_FALSE(QEX::IsAbleToSupportColorManagement());
    EXPECT_EQ(QEX::GetApplicationType(), -3);  // independent settings
}

// Conversions on many threads read the settings while a test or the host changes them.
TEST_F(HostSettings, ReadersAndAWriterOnManyThreads) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const int type = QEX::GetApplicationType();
                EXPECT_TRUE(type == 0 || type == 2);
                (void)QEX::IsAbleToSupportColorManagement();
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        QEX::SetApplicationType(i % 2 ? 2 : 0);
        QEX::SetAbleToSupportColorManagement(i % 3 != 0);
    }
    stop = true;
    for (auto& thread : readers) thread.join();
}

}  // namespace
