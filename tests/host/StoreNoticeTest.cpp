// A window tells the player, in the game's own notice, once, that progress cannot be saved (a read-only save folder).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "GameHost.h"
#include "save/SaveGroup.h"
#include "store/SqliteStore.h"

namespace {

constexpr int kSkip = 77;

// Counts the nodes of the scene listing whose text holds `words`.
int countText(const nlohmann::json& node, const std::string& words) {
    int n = node.contains("text") && node["text"].get<std::string>().find(words) != std::string::npos ? 1 : 0;
    for (const auto& child : node["children"]) n += countText(child, words);
    return n;
}

TEST(StoreNotice, AWindowShowsOnceThatProgressCannotBeSaved) {
    char tmpl[] = "/tmp/pindol-notice-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string shotPath = dir + ".png";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Its own mount namespace: the mounts go with the child, whatever happens.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("pindol-test", dir.c_str(), "tmpfs", 0, "size=4m") != 0)
            _exit(kSkip);
        {
            auto s = eng::SqliteStore::open(dir + "/store.sqlite3");
            if (!s) _exit(3);
            s->setInt(std::string(SaveGroup::kKeyPrefix) + "Game2.Variable.coin.value", 5);
        }
        if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(kSkip);
        Options o;
        o.saveDir = dir;
        GameHost game(o);
        if (!game.start()) _exit(4);
        game.advanceFrames(60 * 12); // the intro, then the title world
        const nlohmann::json scene = game.sceneJson()["scene"];
        const int shown = countText(scene, "be saved");
        std::string error;
        game.shot(shotPath, error);
        game.advanceFrames(60 * 3);
        const int later = countText(game.sceneJson()["scene"], "be saved");
        game.shutdown();
        // Once on the first screen of the game; not again every check.
        _exit(shown == 1 && later <= 1 ? 0 : 10 + shown);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkip) GTEST_SKIP() << "cannot mount a read-only folder here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(std::filesystem::is_regular_file(shotPath));
    std::filesystem::remove(shotPath, ec);
}

} // namespace
