// XML property list output with stable formatting so that every run writes the same bytes.
#include "Plist.h"

#include <cstdio>
#include <cstdlib>

namespace assetgen {

// Walks the input once, so the ampersand of an entity it has just written is not escaped again:
// a<b becomes a&lt;b. Bytes of multi-byte UTF-8 characters match no case and pass through
// unchanged.
std::string xmlEscape(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

std::string realText(double v) {
    char buf[64];
    // Stops at the first precision whose text parses back to exactly v; 17 significant digits are
    // enough for any finite double. For 0.25, one digit gives 0.2 and fails, two digits give 0.25
    // and end the loop.
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    std::string s = buf;
    // Turns a bare 5 into 5.0. The letters in the search set exempt exponent forms as well as inf
    // and nan, where a suffix would spoil the text.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

PlistWriter::PlistWriter() {
    out_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
}

// Needs depth_ to be zero or more, because the cast would turn a negative depth into an enormous
// count. Each end call therefore has to follow its own begin call.
void PlistWriter::indent() { out_.append(static_cast<size_t>(depth_) * 2, ' '); }

void PlistWriter::keyLine(const std::string& key) {
    // An empty key writes no line at all, which is how array elements and the top-level container
    // share these methods with dictionary entries.
    if (key.empty()) return;
    indent();
    out_ += "<key>" + xmlEscape(key) + "</key>\n";
}

void PlistWriter::beginDict(const std::string& key) {
    keyLine(key);
    indent();
    out_ += "<dict>\n";
    ++depth_;
}

void PlistWriter::endDict() {
    // The depth drops before the indent so that the closing tag lines up with its opening tag.
    --depth_;
    indent();
    out_ += "</dict>\n";
}

void PlistWriter::beginArray(const std::string& key) {
    keyLine(key);
    indent();
    out_ += "<array>\n";
    ++depth_;
}

void PlistWriter::endArray() {
    --depth_;
    indent();
    out_ += "</array>\n";
}

void PlistWriter::string(const std::string& key, const std::string& value) {
    keyLine(key);
    indent();
    out_ += "<string>" + xmlEscape(value) + "</string>\n";
}

void PlistWriter::arrayString(const std::string& value) { string("", value); }

void PlistWriter::integer(const std::string& key, long long value) {
    keyLine(key);
    indent();
    out_ += "<integer>" + std::to_string(value) + "</integer>\n";
}

void PlistWriter::real(const std::string& key, double value) {
    keyLine(key);
    indent();
    out_ += "<real>" + realText(value) + "</real>\n";
}

void PlistWriter::boolean(const std::string& key, bool value) {
    keyLine(key);
    indent();
    out_ += value ? "<true/>\n" : "<false/>\n";
}

// Appends the closing tag to a copy, so out_ stays open and a second call gives the same text.
// Containers still open are not closed here.
std::string PlistWriter::finish() { return out_ + "</plist>\n"; }

} // namespace assetgen
