// One test's world: a virtual clock, an in-memory store, recorded sound and host calls, a fresh model and director.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/RecordingHostBridge.h"

namespace eng {
class RecordingAudio;
}

// Installs the process-wide pieces a test runs on when it is made and removes them, in the
// reverse order, when it goes: so a test cannot leave the next one a store, a clock, a model or
// a running scene. Make it first in a fixture (its members are built before SetUp) and keep it
// for the whole test. One at a time.
//
// Records: the virtual clock at `epoch`, an empty in-memory store and English texts with no
// loader override (the model records' tests). Game: also a recording audio engine, the
// recording host bridge, the model purged before and after, a reset director (drained at the end),
// and on the way out the display, the --start screen, the key bindings and the file search paths
// put back as they were.
class TestSandbox {
public:
    enum class Scope { Records, Game };

    explicit TestSandbox(Scope scope, double epoch = kDefaultEpoch, std::optional<unsigned> seed = std::nullopt);
    ~TestSandbox();
    TestSandbox(const TestSandbox&) = delete;
    TestSandbox& operator=(const TestSandbox&) = delete;

    static constexpr double kDefaultEpoch = 1750000000.0; // a fixed wall time in 2025

    // The recording audio engine (Game scope only; owned by the audio engine slot).
    eng::RecordingAudio& audio() { return *audio_; }

    RecordingHostBridge host;

private:
    Scope scope_;
    eng::RecordingAudio* audio_ = nullptr;
    std::vector<std::string> savedSearchPaths_;
};
