// The relay's packaging: the example configuration is one the relay reads, and systemd finds nothing wrong with the unit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "RelayOptions.h"

namespace {

const std::string kPackaging = std::string(PINDOL_TEST_DATA) + "/../../packaging/";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

TEST(RelayPackaging, TheExampleConfigurationIsReadWhole) {
    const std::string path = kPackaging + "relay.conf";
    std::vector<char*> argv{const_cast<char*>("pindol-relay"), const_cast<char*>("--config"),
                            const_cast<char*>(path.c_str())};
    relay::RelayOptions o;
    std::string error;
    bool help = false;
    ASSERT_TRUE(o.parse(static_cast<int>(argv.size()), argv.data(), error, help)) << error;
    EXPECT_EQ(o.listenHost, "0.0.0.0");
    EXPECT_EQ(o.listenPort, 5056);
    EXPECT_EQ(o.roomPorts, 5060);
    EXPECT_EQ(o.workers, 4);
    EXPECT_EQ(o.regions, (std::vector<std::string>{"jp", "eu", "us"}));
    EXPECT_EQ(o.metricsHost, "127.0.0.1");
    EXPECT_EQ(o.websocketHost, "127.0.0.1");
    EXPECT_EQ(o.websocketPort, 5057);
    EXPECT_EQ(o.allowOrigins, (std::vector<std::string>{"https://play.example"}));
    EXPECT_TRUE(o.redisUrl.empty()) << "the example leaves the shared directory to the operator";
}

TEST(RelayPackaging, SystemdVerifiesTheUnit) {
    if (access("/usr/bin/systemd-analyze", X_OK) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed (Debian's systemd)";
    if (std::string(PINDOL_RELAY).empty()) GTEST_SKIP() << "pindol-relay was not built";
    // systemd checks that the program exists: the unit is verified against the one just built.
    std::string unit = readFile(kPackaging + "pindol-relay.service");
    ASSERT_NE(unit.find("ExecStart=/usr/bin/pindol-relay "), std::string::npos);
    replaceAll(unit, "/usr/bin/pindol-relay", PINDOL_RELAY);
    replaceAll(unit, "/etc/pindol/relay.conf", kPackaging + "relay.conf");
    const std::string dir = testing::TempDir() + "relay-unit-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    const std::string path = dir + "/pindol-relay.service";
    std::ofstream(path) << unit;
    // systemd-analyze exits 0 even for directives it ignores: anything it says is a fault.
    FILE* p = popen(("/usr/bin/systemd-analyze verify " + path + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out, "");
    std::remove(path.c_str());
    rmdir(dir.c_str());
}
