// Test fixture for the records: a fresh in-memory store and a virtual clock per test.
#pragma once

#include "common/GameUtility.h"
#include "core/Clock.h"
#include "save/SaveGroup.h"
#include "store/KeyValueStore.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

class RecordFixture : public ::testing::Test {
protected:
    static constexpr double kStartEpoch = TestSandbox::kDefaultEpoch; // a fixed wall time in 2025

    TestSandbox sandbox{TestSandbox::Scope::Records, kStartEpoch, 1234};

    eng::KeyValueStore& store() { return *eng::KeyValueStore::shared(); }
    static int now() { return static_cast<int>(eng::Clock::shared().epochSecondsInt()); }
    static void advance(double seconds) { eng::Clock::shared().advance(seconds); }
    static std::string key(const std::string& rest) { return SaveGroup::kKeyPrefix + rest; }
};
