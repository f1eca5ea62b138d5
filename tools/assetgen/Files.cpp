// Whole-file reads and writes and directory walks, through std::filesystem.
#include "Files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace assetgen {

// Creates the file or replaces its whole content; the folder must already exist, because a stream
// does not create one.
bool writeFile(const std::string& path, const std::string& bytes, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in its failed state, so this one check covers both
    // opening and writing.
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
    return writeFile(path, std::string(bytes.begin(), bytes.end()), error);
}

bool readFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    // An empty file inserts nothing and marks ss as failed, but its string is still empty, so the
    // read succeeds.
    ss << in.rdbuf();
    *bytes = ss.str();
    return true;
}

bool makeDirs(const std::string& path, std::string* error) {
    std::error_code ec;
    // Creates missing parents too; a directory that already exists is not an error.
    fs::create_directories(path, ec);
    if (ec) {
        *error = "cannot create " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::vector<std::string> listFiles(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing root gives an empty list, just as an empty folder does.
    if (!fs::is_directory(root, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        // generic_string() uses forward slashes on every platform, and copyFolder() relies on
        // that.
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), root).generic_string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace assetgen
