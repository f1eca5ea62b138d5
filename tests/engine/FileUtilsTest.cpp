// Tests for file lookup through search paths, whole-file reads, atomic writes and the writable directory.
#include "platform/FileUtils.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

// Each test gets a fresh temporary folder and its own FileUtils. The resource root is the res
// folder inside it, which leaves room beside the root for files that only an absolute path or an
// absolute search path can reach.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pindol-files-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer, and
        // dir_ may be set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        root_ = dir_ / "res";
        for (const char* sub : {"bgm", "se", "image"}) fs::create_directories(root_ / sub);
        files_.setResourceRoot(root_.string());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    static void put(const fs::path& path, const std::string& bytes = "x") {
        // An ofstream does not create missing folders, so the parents come first. The unnamed
        // stream closes at the end of its statement, so the file is complete when put returns.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir_, root_;
    FileUtils files_;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrderThenTheRoot) {
    put(root_ / "bgm/both.mp3");
    put(root_ / "se/both.mp3");
    put(root_ / "se/only-se.mp3");
    put(root_ / "root-only.png");
    put(root_ / "image/root-only.png");
    put(dir_ / "elsewhere/far.txt");
    files_.addSearchPath("se");
    files_.addSearchPath("bgm");
    files_.addSearchPath("se"); // already there: stays first, not repeated
    files_.addSearchPath((dir_ / "elsewhere").string());
    const std::string root = root_.string() + "/";
    // Relative entries are listed joined to the root, absolute ones as given, and each ends in a
    // slash.
    EXPECT_EQ(files_.searchPaths(),
              (std::vector<std::string>{root + "se/", root + "bgm/", (dir_ / "elsewhere").string() + "/"}));

    EXPECT_EQ(files_.fullPathForFilename("both.mp3"), root + "se/both.mp3");
    EXPECT_EQ(files_.fullPathForFilename("only-se.mp3"), root + "se/only-se.mp3");
    EXPECT_EQ(files_.fullPathForFilename("far.txt"), (dir_ / "elsewhere/far.txt").string());
    EXPECT_EQ(files_.fullPathForFilename("root-only.png"), root + "root-only.png"); // image/ not searched
    EXPECT_EQ(files_.fullPathForFilename("image/root-only.png"), root + "image/root-only.png");
    EXPECT_EQ(files_.fullPathForFilename("se"), ""); // folders are not files

    // This replaces the whole list rather than adding to it, so bgm now wins for the name both
    // folders hold.
    files_.setSearchPaths({"bgm", "se"});
    EXPECT_EQ(files_.fullPathForFilename("both.mp3"), root + "bgm/both.mp3");
    // Relative search paths follow the root when it moves.
    put(dir_ / "other/bgm/both.mp3");
    files_.setResourceRoot((dir_ / "other").string());
    EXPECT_EQ(files_.fullPathForFilename("both.mp3"), (dir_ / "other/bgm/both.mp3").string());

    const std::string absolute = (dir_ / "elsewhere/far.txt").string();
    // An absolute name comes back unchanged, although its folder is no longer a search path.
    EXPECT_EQ(files_.fullPathForFilename(absolute), absolute);
    EXPECT_TRUE(files_.isFileExist(absolute));
}

TEST_F(FileUtilsTest, MissingFilesGiveNothingAndLogNothing) {
    files_.addSearchPath("se");
    eng::setLogCapture(true);
    EXPECT_EQ(files_.fullPathForFilename("nope.mp3"), "");
    EXPECT_EQ(files_.fullPathForFilename((dir_ / "nope.mp3").string()), "");
    EXPECT_EQ(files_.fullPathForFilename(""), "");
    EXPECT_FALSE(files_.isFileExist("nope.mp3"));
    // A missing file gives nullopt, which a caller can tell apart from the empty string of an
    // empty file.
    EXPECT_EQ(files_.getFileData("nope.mp3"), std::nullopt);
    EXPECT_EQ(eng::takeLogCapture(), "");
    eng::setLogCapture(false);
}

TEST_F(FileUtilsTest, ParentSegmentsAreRefused) {
    put(root_ / "secret.txt");
    put(root_ / "..dots");
    put(root_ / "se/a..b");
    files_.addSearchPath("se");
    // Only a whole ".." segment is refused, even where the path would land back inside the root:
    // se/../secret.txt names a file that exists and is still not found. Dots within a name, as in
    // a..b, are ordinary characters.
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"../res/secret.txt", false},
        {"se/../secret.txt", false},
        {"..", false},
        {"se/..", false},
        {"secret.txt", true},
        {"..dots", true},
        {"a..b", true},
        {"./secret.txt", true},
    };
    for (const Case& c : cases) EXPECT_EQ(!files_.fullPathForFilename(c.name).empty(), c.found) << c.name;
    const std::string sneaky = root_.string() + "/se/../secret.txt";
    EXPECT_EQ(files_.fullPathForFilename(sneaky), "");
    EXPECT_EQ(files_.getFileData(sneaky), std::nullopt);
    files_.setWritablePath((dir_ / "save").string());
    eng::setLogCapture(true);
    // Joined to the save folder, this name would land at escaped.txt directly in dir_, which is
    // where the last check looks.
    EXPECT_FALSE(files_.writeFile("../escaped.txt", "x"));
    EXPECT_NE(eng::takeLogCapture().find("refusing"), std::string::npos);
    eng::setLogCapture(false);
    EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
}

TEST_F(FileUtilsTest, WritesAreWholeAndReadsAreBinarySafe) {
    // The explicit length of 12 keeps the bytes after the NUL; without it the string would end
    // after "PNG". The CR LF pair and the 0xff byte would show up any text conversion.
    const std::string bytes("PNG\0\xff\r\n\x1a end", 12);
    files_.setWritablePath((dir_ / "save").string());
    ASSERT_TRUE(files_.writeFile("shots/screenshot.png", std::string(5000, 'o')));
    ASSERT_TRUE(files_.writeFile("shots/screenshot.png", bytes)); // replaces, shorter
    const std::string written = (dir_ / "save/shots/screenshot.png").string();
    EXPECT_EQ(files_.getFileData(written), bytes);
    // An absolute name is written where it says, not below the writable folder.
    ASSERT_TRUE(files_.writeFile(written, "again"));
    EXPECT_EQ(files_.getFileData(written), "again");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "save/shots")) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"screenshot.png"}); // no temporary left behind

    put(root_ / "se/blob.bin", bytes);
    files_.addSearchPath("se");
    EXPECT_EQ(files_.getFileData("blob.bin"), bytes);

    // A plain file stands where a folder is needed, so the write must fail and log an error.
    put(dir_ / "blocker", "file");
    eng::setLogCapture(true);
    EXPECT_FALSE(files_.writeFile((dir_ / "blocker/inside.txt").string(), "x"));
    EXPECT_NE(eng::takeLogCapture().find("error: files: cannot write"), std::string::npos);
    eng::setLogCapture(false);
}

// Saves and restores one environment variable around a test.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied before the change, because the
    // pointer from getenv may not survive setenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty optional means the variable was not set before, so it is unset again rather than
    // left as an empty string.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(FileUtilsTest, WritableDirectoryIsChosenAndCreated) {
    const std::string xdg = (dir_ / "xdg").string(), home = (dir_ / "home").string();
    {
        ScopedEnv x("XDG_DATA_HOME", xdg.c_str());
        ScopedEnv h("HOME", home.c_str());
        EXPECT_EQ(files_.getWritablePath(), xdg + "/pindol/");
        EXPECT_TRUE(fs::is_directory(xdg + "/pindol"));

        files_.setWritablePath((dir_ / "cli/deep/save").string());
        EXPECT_EQ(files_.getWritablePath(), (dir_ / "cli/deep/save/").string());
        EXPECT_TRUE(fs::is_directory(dir_ / "cli/deep/save"));
        // An empty path drops the explicit choice, and the folder comes from the environment
        // again.
        files_.setWritablePath("");
        EXPECT_EQ(files_.getWritablePath(), xdg + "/pindol/");
    }
    // Unset, empty and relative values all fall back to HOME. The cast is needed because a bare
    // nullptr has another type than the literals, and the list's element type could not be
    // deduced.
    for (const char* unusableXdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv x("XDG_DATA_HOME", unusableXdg);
        ScopedEnv h("HOME", home.c_str());
        EXPECT_EQ(files_.getWritablePath(), home + "/.local/share/pindol/") << (unusableXdg ? unusableXdg : "unset");
        EXPECT_TRUE(fs::is_directory(home + "/.local/share/pindol"));
    }
}

// A save folder the game can never work in is refused with one sentence, before anything is made.
TEST_F(FileUtilsTest, TooLongPathsAndSymlinkLoopsAreRefusedWithoutThrowing) {
    // The two links point at each other, so resolving a path through either one never ends.
    fs::create_symlink("b", dir_ / "a");
    fs::create_symlink("a", dir_ / "b");
    const std::string component(200, 'z');
    std::string deep = dir_.string();
    // Each component of 200 characters is within the usual limit of 255, but 22 of them with their
    // slashes make 4422, over Linux's limit of 4096 for a whole path.
    for (int i = 0; i < 22; ++i) deep += "/" + component;
    struct Case {
        const char* name;
        std::string saveDir;
        const char* xdg;
        // A limit for the store's own path, tighter than the system's; 0 sets none, as the
        // accepted case shows. With 64, a folder name of 100 characters is already too long.
        size_t maxPath;
        const char* says; // empty: accepted
    } cases[] = {
        {"too long for the system", dir_.string() + "/" + std::string(5000, 'x'), nullptr, 0, "its path is too long"},
        {"one component too long", dir_.string() + "/" + std::string(300, 'x'), nullptr, 0, "its path is too long"},
        {"too long for the store", dir_.string() + "/" + std::string(100, 'x'), nullptr, 64, "its path is too long"},
        {"deep", deep, nullptr, 0, "its path is too long"},
        {"loop in the save dir", (dir_ / "a/save").string(), nullptr, 0, "points back at itself"},
        {"loop in XDG_DATA_HOME", "", "a", 0, "points back at itself"},
        {"fine", (dir_ / "save").string(), nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a loop under test, the variable still points into the temporary folder, so the
        // real data folder is never used. An empty saveDir makes this value decide.
        const std::string xdg = c.xdg ? (dir_ / c.xdg).string() : (dir_ / "xdg").string();
        ScopedEnv x("XDG_DATA_HOME", xdg.c_str());
        // A new object for each case keeps one case's refusal from affecting the next.
        FileUtils files;
        files.setWritablePath(c.saveDir);
        std::string why;
        eng::setLogCapture(true);
        const bool ok = files.prepareWritablePath(&why, "store.sqlite3", c.maxPath);
        (void)files.getWritablePath(); // quiet after the refusal, and no exception either
        const std::string log = eng::takeLogCapture();
        eng::setLogCapture(false);
        EXPECT_EQ(ok, *c.says == 0) << why;
        if (*c.says) {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            // The rejected path can exceed 5000 characters, so the reason cannot simply quote it
            // in full.
            EXPECT_LT(why.size(), 300u);
            EXPECT_EQ(log, "");
        }
    }
    // This is the first folder of the deep path. It would exist if folders were made one by one
    // until the system refused.
    EXPECT_FALSE(fs::exists(dir_ / component)) << "nothing made for a path that is too long";
}

// Writes never go through a symbolic link planted in the folder, at the target or at the
// temporaries' names: the link is replaced and what it points at is left alone.
TEST_F(FileUtilsTest, WritesNeverFollowPlantedSymlinks) {
    const fs::path victim = dir_ / "victim";
    put(victim, "precious");
    const fs::path save = dir_ / "save";
    fs::create_directories(save);
    const std::string target = (save / "notifications.json").string();
    fs::create_symlink(victim, target);
    // The links use this process's own id, so they sit on the names a writer numbering its
    // temporaries this way would try first.
    for (int n = 1; n <= 5; ++n)
        fs::create_symlink(victim, target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(n));
    fs::create_symlink(victim, target + ".tmp");
    fs::create_symlink(victim, target + ".tmp-" + std::to_string(getpid()));
    // The first round replaces the planted link; the later ones replace the regular file that the
    // round before left.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(files_.writeFile(target, "new " + std::to_string(round)));
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(files_.getFileData(target), "new " + std::to_string(round));
    }
    EXPECT_EQ(files_.getFileData(victim.string()), "precious");
    // The planted temporaries are left as they were; none of ours is left behind.
    int links = 0, others = 0;
    for (const auto& e : fs::directory_iterator(save)) {
        if (e.path() == target) continue;
        (fs::is_symlink(e.symlink_status()) ? links : others) += 1;
    }
    // Five numbered links, one plain .tmp and one with only the process id make 7; the target was
    // skipped above.
    EXPECT_EQ(links, 7);
    EXPECT_EQ(others, 0);
}

} // namespace
