// Finding, reading and writing the game's files.
#include "platform/FileUtils.h"

#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Looks up resource names in searchPaths_ and then root_, and saves files through a temporary that
// is renamed over the target. getFileData and isFileExist both rest on fullPathForFilename, where
// an empty string means a miss. On the writing side, writableDir works out the save folder without
// touching the disk, getWritablePath also creates it, and prepareWritablePath creates it and
// judges whether its path can be used at all. The last two share writableFailed_, so a folder
// already reported is not logged again.
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    // With the error code given, a missing or unreadable path reads as false instead of throwing.
    // Links are followed, so one leading to a regular file counts.
    return fs::is_regular_file(path, ec);
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
    return {};
}

#ifdef PINDOL_RESOURCES
const char* const kDefaultRoot = PINDOL_RESOURCES;
#else
const char* const kDefaultRoot = ".";
#endif

} // namespace

FileUtils* FileUtils::shared() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : root_(withSlash(kDefaultRoot)) {}

void FileUtils::setResourceRoot(const std::string& dir) { root_ = withSlash(dir.empty() ? "." : dir); }
std::string FileUtils::resourceRoot() const { return root_; }

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) return;
    // Compared as written, so "sfx" and "sfx/" both stay in the list.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) != searchPaths_.end()) return;
    searchPaths_.push_back(path);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& p : paths) addSearchPath(p);
}

std::string FileUtils::resolveSearchPath(const std::string& entry) const {
    // front() needs a non-empty entry, which addSearchPath ensures. With root "/res/", "sfx" gives
    // "/res/sfx/", while "/mnt/sfx" gives "/mnt/sfx/".
    return withSlash(entry.front() == '/' ? entry : root_ + entry);
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::vector<std::string> out;
    for (const std::string& e : searchPaths_) out.push_back(resolveSearchPath(e));
    return out;
}

bool FileUtils::hasParentSegment(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // The whole segment must be two dots: "a/../b" is caught at start 2 and end 4, while
        // "a..b" is one segment of length 4 and passes.
        if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || hasParentSegment(name)) return {};
    if (name.front() == '/') return isFile(name) ? name : std::string();
    for (const std::string& e : searchPaths_) {
        std::string candidate = resolveSearchPath(e) + name;
        if (isFile(candidate)) return candidate;
    }
    std::string candidate = root_ + name;
    return isFile(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::optional<std::string> FileUtils::getFileData(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool FileUtils::writeFile(const std::string& path, const std::string& bytes) {
    if (path.empty() || hasParentSegment(path)) {
        logError("files: refusing to write \"" + path + "\"");
        return false;
    }
    const std::string target = path.front() == '/' ? path : getWritablePath() + path;
    std::error_code ec;
    fs::path parent = fs::path(target).parent_path();
    // The error is left unread: if the folder could not be made, the open below fails and reports
    // why.
    if (!parent.empty()) fs::create_directories(parent, ec);
    // The temporary is made new (O_EXCL: a name someone planted, a symbolic link above all, is
    // never opened), and the rename replaces whatever stands at the target, a link included,
    // rather than writing through it.
    std::string temp;
    int fd = -1;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // For target "/s/a" and process 41 the names run "/s/a.tmp-41-1", "/s/a.tmp-41-2" and so
        // on. A name already taken moves on to the next number; other errors end the loop, since a
        // new name would not help.
        temp = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    // False unless we created the temporary, so a failed open never unlinks a file belonging to
    // someone else.
    bool ours = fd >= 0;
    auto failed = [&](const std::string& what, int err) {
        logError("files: cannot write \"" + target + "\": " + what + ": " + std::strerror(err));
        if (ours) ::unlink(temp.c_str()); // our own temporary, never the target
        return false;
    };
    if (fd < 0) return failed("open", errno);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so done advances by what was accepted and the
        // loop carries on from there. An interrupted call is repeated.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close, which can overwrite errno.
            int err = errno;
            ::close(fd);
            return failed("write", err);
        }
        done += static_cast<size_t>(n);
    }
    // Synced before the rename, so a crash leaves either the old file or the whole new one.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return failed("sync", err);
    }
    if (::close(fd) != 0) return failed("close", errno);
    // Both names lie in one folder, hence on one filesystem, where rename swaps the file in a
    // single step.
    if (::rename(temp.c_str(), target.c_str()) != 0) return failed("rename", errno);
    return true;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // Made absolute now, so a later change of working directory does not move the saves.
    std::error_code ec;
    writableOverride_ = dir.empty() ? "" : withSlash(fs::absolute(dir, ec).lexically_normal().string());
}

std::string FileUtils::writableDir() const {
    std::string dir = writableOverride_;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // Relative values are invalid for XDG_DATA_HOME and are ignored.
        if (xdg && xdg[0] == '/') dir = withSlash(xdg) + "pindol/";
        else dir = withSlash(homeDirectory()) + ".local/share/pindol/";
    }
    return dir;
}

std::string FileUtils::getWritablePath() {
    const std::string dir = writableDir();
    std::error_code ec, statEc;
    fs::create_directories(dir, ec);
    // Logged if no folder stands there after all, and not again for the same path, because
    // relative writes come through here each time. The path is returned either way.
    if (ec && !fs::is_directory(dir, statEc) && writableFailed_ != dir) {
        writableFailed_ = dir;
        logError("files: cannot create the writable directory \"" + dir + "\": " + ec.message());
    }
    return dir;
}

bool FileUtils::prepareWritablePath(std::string* error, const std::string& longestName, size_t maxPath) {
    const std::string dir = writableDir();
    const std::string longest = dir + longestName;
    std::error_code ec;
    // Too long is known before anything is made.
    if (longest.size() >= PATH_MAX || (maxPath != 0 && longest.size() > maxPath)) {
        ec = std::make_error_code(std::errc::filename_too_long);
    } else {
        fs::create_directories(dir, ec);
        if (!ec) (void)fs::status(longest, ec); // a missing file is fine; a name too long is not
        if (!ec || ec == std::errc::no_such_file_or_directory) return true;
    }
    // Just these two errors refuse the folder; others, such as missing permission, still return
    // true.
    if (ec != std::errc::filename_too_long && ec != std::errc::too_many_symbolic_link_levels) return true;
    writableFailed_ = dir; // said here, once; the later lookups stay quiet
    if (error) {
        const std::string shown = dir.size() > 200 ? dir.substr(0, 200) + "..." : dir;
        *error = "cannot use the save folder \"" + shown + "\": " +
                 (ec == std::errc::filename_too_long ? "its path is too long"
                                                     : "a symbolic link in its path points back at itself");
    }
    return false;
}

} // namespace eng
