// A tiny writer for XML property lists (sprite sheets, animations, particle systems).
#pragma once

#include <string>

namespace assetgen {

// Builds a property list document; the caller nests dictionaries and arrays in order.
class PlistWriter {
public:
    PlistWriter();
    void beginDict(const std::string& key = ""); // key is empty inside arrays and at the top
    void endDict();
    void beginArray(const std::string& key);
    void endArray();
    void string(const std::string& key, const std::string& value);
    void arrayString(const std::string& value);
    void integer(const std::string& key, long long value);
    void real(const std::string& key, double value);
    void boolean(const std::string& key, bool value);
    std::string finish();

private:
    void indent();
    void keyLine(const std::string& key);
    std::string out_;
    int depth_ = 0;
};

std::string xmlEscape(const std::string& s);
// Shortest round-trip text of a double, always with a decimal point ("0.1", "60.0").
std::string realText(double v);

} // namespace assetgen
