// File helpers shared by the generator and its checker.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

bool writeFile(const std::string& path, const std::string& bytes, std::string* error);
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);
bool readFile(const std::string& path, std::string* bytes);
bool makeDirs(const std::string& path, std::string* error);
bool fileExists(const std::string& path);
// Every regular file under root, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& root);

} // namespace assetgen
