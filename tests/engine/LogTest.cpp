// Log lines: a message quoting text from a file stays one line, whatever bytes the text holds.
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"
#include "scene/ParticleSystem.h"

using namespace eng;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { setLogCapture(true); }
    void TearDown() override { setLogCapture(false); }
};

} // namespace

TEST_F(LogTest, ControlBytesAreEscapedSoOneMessageIsOneLine) {
    logWarn(std::string("bad value \"1\n2\r3\x01") + '\0' + "4\ttab\" in file");
    EXPECT_EQ(takeLogCapture(), "warning: bad value \"1\\n2\\r3\\x01\\x004\ttab\" in file\n");
}

// A particle file whose number spans lines used to print a refusal broken over two lines.
TEST_F(LogTest, RefusedParticleFileLogsOneLine) {
    const std::string xml = "<plist><dict><key>maxParticles</key><integer>5</integer>"
                            "<key>speed</key><real>1\r\n\n2</real></dict></plist>";
    EXPECT_FALSE(parseParticlePlist(xml));
    const std::string log = takeLogCapture();
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
    EXPECT_NE(log.find("speed"), std::string::npos) << log;
}
