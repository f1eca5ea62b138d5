// pindol-assetgen: writes the game's resource root, or checks one.
#include "Checker.h"
#include "Generator.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads the command line and runs one of three jobs: checking a resource root, the self-test, or
// generation. If several are asked for, the check wins, then the self-test. The exit code is 0 for
// success, 1 when the job fails or finds problems, and 2 for wrong usage.
void usage() {
    std::fprintf(stderr, "usage: pindol-assetgen --assets DIR --out DIR     write the resource root\n"
                         "       pindol-assetgen --check DIR                 check a resource root\n"
                         "       pindol-assetgen --assets DIR --selftest DIR generate twice, compare and check\n");
}

// Releases the font and drawing libraries' caches so that leak checkers see a clean exit.
void releaseLibraries() {
    // The order matters: pango's font map holds cairo fonts, and both rest on fontconfig, so each
    // is released before what it uses. No cairo object may be alive by now.
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

int report(const std::vector<std::string>& problems, const char* what) {
    for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", what, p.c_str());
    if (problems.empty()) std::printf("%s: ok\n", what);
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string assets, out, check, selftest;
    for (int i = 1; i < argc; ++i) {
        // Takes the following argument as the option's value and advances the loop's own i past
        // it. It returns false when the option comes last, which leads to the usage text just as
        // an unknown option does.
        auto next = [&](std::string* v) {
            if (i + 1 >= argc) return false;
            *v = argv[++i];
            return true;
        };
        bool ok = false;
        if (!std::strcmp(argv[i], "--assets")) ok = next(&assets);
        else if (!std::strcmp(argv[i], "--out")) ok = next(&out);
        else if (!std::strcmp(argv[i], "--check")) ok = next(&check);
        else if (!std::strcmp(argv[i], "--selftest")) ok = next(&selftest);
        if (!ok) {
            usage();
            return 2;
        }
    }
    int rc = 2;
    if (!check.empty()) {
        std::vector<std::string> warnings;
        const std::vector<std::string> problems = assetgen::checkRoot(check, &warnings);
        // Warnings are printed but leave the exit code alone; only problems make it 1.
        for (const std::string& w : warnings) std::fprintf(stderr, "check: warning: %s\n", w.c_str());
        rc = report(problems, "check");
    } else if (!selftest.empty() && !assets.empty()) {
        rc = report(assetgen::selfTest(assets, selftest), "selftest");
    } else if (!out.empty() && !assets.empty()) {
        std::string error;
        rc = assetgen::generate(assetgen::GeneratorOptions{assets, out}, &error) ? 0 : 1;
        if (rc) std::fprintf(stderr, "pindol-assetgen: %s\n", error.c_str());
    } else {
        usage();
    }
    releaseLibraries();
    return rc;
}
