// Finding, reading and writing the game's files: resource search paths and the writable directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

// Resource names are bare names ("Snap Attack.mp3") looked up through the search paths, or
// paths relative to the resource root. Saved files go to the writable directory. Not
// thread-safe: use it from the main thread.
class FileUtils {
public:
    // The process-wide instance the engine and the game use.
    static FileUtils* shared();

    FileUtils();

    // The folder holding the game's resources; relative search paths resolve under it.
    void setResourceRoot(const std::string& dir);
    // Always ends with '/'.
    std::string resourceRoot() const;

    // Appends a search path (kept in order, duplicates ignored). A relative one is taken
    // under the resource root, as it is when the lookup happens.
    void addSearchPath(const std::string& path);
    // Replaces the whole list.
    void setSearchPaths(const std::vector<std::string>& paths);
    // The search paths as absolute folders, each ending with '/', in lookup order.
    std::vector<std::string> searchPaths() const;

    // An absolute name comes back unchanged if the file exists; otherwise the first existing
    // "<search path>/<name>", then "<root>/<name>". Empty when nothing is found or the name
    // has a ".." segment. Logs nothing: the caller decides whether a miss matters.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file, bytes as they are. Takes a path or a bare name (looked up as above).
    std::optional<std::string> getFileData(const std::string& name) const;

    // Replaces the file with `bytes` atomically (a new temporary beside it, synced, then renamed),
    // creating its folder. Never writes through a symbolic link planted at the target or at a
    // temporary's name: a link at the target is replaced by the file. A relative path is taken under the writable directory. Logs and
    // returns false on failure; the old file is then left untouched.
    bool writeFile(const std::string& path, const std::string& bytes);

    // Overrides the writable directory (the command line's save dir); empty goes back to the
    // default.
    void setWritablePath(const std::string& dir);
    // The writable directory ending with '/': the override, else $XDG_DATA_HOME/pindol/, else
    // ~/.local/share/pindol/. Created (with parents) when missing.
    std::string getWritablePath();
    // Creates the writable directory and tells whether the game can work there at all: false,
    // with one sentence in *error, when its path is too long (also for the files the store
    // keeps in it) or runs into a loop of symbolic links. A folder that merely cannot be
    // written is not refused here: the store then reads what it can.
    // `longestName` is the longest file name kept there; `maxPath` the longest full path the
    // caller can use (the store's database library has its own limit, below the system's).
    bool prepareWritablePath(std::string* error, const std::string& longestName = "", size_t maxPath = 0);

    // True when some segment of the path is "..".
    static bool hasParentSegment(const std::string& path);

private:
    std::string writableDir() const;
    std::string resolveSearchPath(const std::string& entry) const;

    std::string root_;
    std::vector<std::string> searchPaths_; // as given
    std::string writableOverride_;
    std::string writableFailed_; // a directory we already reported as impossible to create
};

} // namespace eng
