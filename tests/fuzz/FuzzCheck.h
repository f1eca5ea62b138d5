// A check for fuzz targets: a broken promise of the code under test aborts with the reason.
#pragma once

#include <cstdio>
#include <cstdlib>

// Written to standard output: the fuzz runs close standard error to keep the game's own
// warnings out of the way, and libFuzzer keeps the input that made the check fail.
#define FUZZ_CHECK(cond, what)                                                                                         \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::printf("fuzz check failed at %s:%d: %s (%s)\n", __FILE__, __LINE__, what, #cond);                     \
            std::fflush(stdout);                                                                                       \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
