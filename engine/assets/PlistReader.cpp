// Reads XML property lists (.plist) into a tree of values: sprite sheets, animations, particles.
#include "assets/PlistReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

namespace eng {

// Turns property list XML into a tree of PlistValue nodes and reads scalars back out with
// conversions and fallbacks. parseFile loads the bytes and hands them to parseText, which checks
// them, lets pugixml build a document, finds the single value and passes it to Converter::convert.
// That method recurses through dictionaries and arrays and stops at the first error, whose text
// the Converter keeps until parseText copies it to the caller. The tree holds its own strings, so
// it does not depend on the XML document afterwards.
PlistValue PlistValue::makeString(std::string s, Type t) {
    PlistValue v(t);
    v.text_ = std::move(s);
    return v;
}

PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v(Type::Integer);
    v.integer_ = i;
    return v;
}

PlistValue PlistValue::makeReal(double d) {
    PlistValue v(Type::Real);
    v.real_ = d;
    return v;
}

PlistValue PlistValue::makeBool(bool b) {
    PlistValue v(Type::Bool);
    v.boolean_ = b;
    return v;
}

// The pointer refers into entries_, so a later set() that adds a key may move the vector and leave
// it dangling.
const PlistValue* PlistValue::find(const std::string& key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

void PlistValue::set(const std::string& key, PlistValue value) {
    for (Entry& e : entries_)
        if (e.first == key) {
            // The value is replaced in place, so keys a, b, a end up in the order a, b.
            e.second = std::move(value);
            return;
        }
    entries_.emplace_back(key, std::move(value));
}

namespace {

// Whole-string number: optional surrounding spaces, nothing else.
bool parseNumber(const std::string& s, double& out) {
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Anything left after the number and its trailing spaces refuses the whole text: "12.5 " gives
    // 12.5, "12px" fails.
    if (*end) return false;
    out = v;
    return true;
}

} // namespace

bool PlistValue::toNumber(double& out) const {
    switch (type_) {
    // A double holds integers exactly up to 2^53 in size; larger ones may be rounded.
    case Type::Integer: out = double(integer_); return true;
    case Type::Real: out = real_; return true;
    case Type::Bool: out = boolean_ ? 1 : 0; return true;
    case Type::String: return parseNumber(text_, out);
    default: return false;
    }
}

double PlistValue::asNumber(double fallback) const {
    double v;
    return toNumber(v) ? v : fallback;
}

int PlistValue::asInt(int fallback) const {
    if (type_ == Type::Integer) {
        if (integer_ > INT_MAX) return INT_MAX;
        if (integer_ < INT_MIN) return INT_MIN;
        return int(integer_);
    }
    double v;
    // NaN, which strtod yields for the text "nan", would slip past both comparisons below, so it
    // counts as unfit.
    if (!toNumber(v) || std::isnan(v)) return fallback;
    // The limits must be tested before the cast, because converting a double outside the int range
    // is undefined behaviour. Infinity clamps too, and -2.7 becomes -2.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

bool PlistValue::asBool(bool fallback) const {
    if (type_ == Type::Bool) return boolean_;
    if (type_ == Type::String) {
        if (text_ == "true" || text_ == "YES" || text_ == "yes" || text_ == "1") return true;
        if (text_ == "false" || text_ == "NO" || text_ == "no" || text_ == "0") return false;
        // Strings never reach the numeric test below: "2" or "TRUE" gives the fallback.
        return fallback;
    }
    double v;
    if (toNumber(v)) return v != 0;
    return fallback;
}

std::string PlistValue::asString(const std::string& fallback) const {
    switch (type_) {
    case Type::String:
    case Type::Date: return text_;
    case Type::Integer: return std::to_string(integer_);
    case Type::Real: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", real_);
        return buf;
    }
    case Type::Bool: return boolean_ ? "true" : "false";
    default: return fallback;
    }
}

// Here and in the three shorthands below the fallback covers two cases: the key is missing, or its
// value does not convert.
std::string PlistValue::stringFor(const std::string& key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asString(fallback) : fallback;
}

float PlistValue::floatFor(const std::string& key, float fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asFloat(fallback) : fallback;
}

int PlistValue::intFor(const std::string& key, int fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asInt(fallback) : fallback;
}

bool PlistValue::boolFor(const std::string& key, bool fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asBool(fallback) : fallback;
}

namespace {

// Working state of one parse. text and source are references, so both strings must outlive the
// Converter; text is still needed after parsing to turn byte offsets into line numbers.
struct Converter {
    const std::string& text;
    const std::string& source;
    int maxDepth = PlistReader::kMaxDepth;
    bool skipTooDeep = false;
    std::string error;
    bool keyNamed = false; // the error already says under which key it is

    int lineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        size_t end = std::min(size_t(offset), text.size());
        int line = 1;
        for (size_t i = 0; i < end; ++i)
            if (text[i] == '\n') ++line;
        return line;
    }

    // Returns false in every case, so a caller can record the error and leave in one statement.
    bool fail(pugi::xml_node at, const std::string& what) {
        int line = lineOf(at ? at.offset_debug() : -1);
        error = source + ": " + (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what;
        return false;
    }

    static bool onlySpace(const char* s) {
        for (; *s; ++s)
            if (!(*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r')) return false;
        return true;
    }

    // The concatenated character data of an element; false when it has element children.
    bool textOf(pugi::xml_node n, std::string& out) {
        out.clear();
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
            else if (c.type() == pugi::node_element)
                return fail(c, std::string("unexpected <") + c.name() + "> inside <" + n.name() + ">");
        }
        return true;
    }

    // Collects 6 bits per character in buf and emits a byte once 8 or more are waiting. For
    // "TWFu", T (19) and W (22) give 12 bits: the top 8 are 0x4D, "M", and 4 stay for the next
    // round. Bits already emitted are masked off or shifted out of the top, so buf needs no
    // clearing. Bits left over at the end are dropped, so "TQ==" gives just "M".
    static bool decodeBase64(const std::string& in, std::string& out) {
        out.clear();
        unsigned buf = 0;
        int bits = 0;
        bool padding = false;
        for (char ch : in) {
            int v;
            if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
            else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
            else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
            else if (ch == '+') v = 62;
            else if (ch == '/') v = 63;
            else if (ch == '=') {
                padding = true;
                continue;
            } else if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') continue;
            else return false;
            if (padding) return false; // data after padding
            buf = (buf << 6) | unsigned(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out += char((buf >> bits) & 0xff);
            }
        }
        return true;
    }

    // Picks the conversion by element name and recurses with depth + 1 for the children of
    // containers. On failure error is set and out may hold a half-filled container, which the
    // caller must discard.
    bool convert(pugi::xml_node n, PlistValue& out, int depth) {
        const char* name = n.name();
        if (depth > maxDepth) {
            // Skipping returns before looking inside, so no input makes this recurse further.
            const bool container = !std::strcmp(name, "dict") || !std::strcmp(name, "array");
            // With maxDepth 2, a dictionary at depth 3 becomes None here, while a string at depth
            // 3 goes on to be read.
            if (skipTooDeep && container) {
                out = PlistValue();
                return true;
            }
            if (!skipTooDeep || depth > PlistReader::kMaxDepth)
                return fail(n, "nesting deeper than " + std::to_string(maxDepth) + " levels");
        }
        if (!std::strcmp(name, "dict")) {
            out = PlistValue::makeDict();
            pugi::xml_node c = n.first_child();
            // Each round consumes one pair: c is the key element, v the next element after it, and
            // the loop resumes behind v.
            while (c) {
                if (c.type() != pugi::node_element) {
                    if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !onlySpace(c.value()))
                        return fail(c, "text outside a <key> or value in <dict>");
                    c = c.next_sibling();
                    continue;
                }
                if (std::strcmp(c.name(), "key") != 0)
                    return fail(c, std::string("<") + c.name() + "> in <dict> where a <key> was expected");
                std::string key;
                if (!textOf(c, key)) return false;
                pugi::xml_node v = c.next_sibling();
                while (v && v.type() != pugi::node_element) {
                    if ((v.type() == pugi::node_pcdata || v.type() == pugi::node_cdata) && !onlySpace(v.value()))
                        return fail(v, "text between a <key> and its value");
                    v = v.next_sibling();
                }
                if (!v) return fail(c, "key \"" + key + "\" has no value");
                // Two keys in a row mean the first lacks its value; without this test the second
                // would be reported as an unknown element.
                if (!std::strcmp(v.name(), "key")) return fail(v, "key \"" + key + "\" has no value");
                PlistValue value;
                if (!convert(v, value, depth + 1)) {
                    // The innermost dictionary adds its key and keyNamed stops the outer ones as
                    // the failure passes up: a bad integer under "b" inside "a" names "b" alone.
                    if (!keyNamed) error += " (the value of key \"" + key + "\")";
                    keyNamed = true;
                    return false;
                }
                out.set(key, std::move(value));
                c = v.next_sibling();
            }
            return true;
        }
        if (!std::strcmp(name, "array")) {
            out = PlistValue::makeArray();
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) {
                    if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !onlySpace(c.value()))
                        return fail(c, "text between the values of an <array>");
                    continue;
                }
                PlistValue item;
                if (!convert(c, item, depth + 1)) return false;
                out.append(std::move(item));
            }
            return true;
        }
        if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
            std::string t;
            if (!textOf(n, t)) return false;
            if (!onlySpace(t.c_str())) return fail(n, std::string("<") + name + "/> must be empty");
            out = PlistValue::makeBool(name[0] == 't');
            return true;
        }
        std::string t;
        // The remaining known kinds are scalars, so the text is read first. An unknown element
        // with child elements therefore fails here, naming the child, and not at the end of the
        // method.
        if (!textOf(n, t)) return false;
        if (!std::strcmp(name, "string")) {
            out = PlistValue::makeString(std::move(t));
            return true;
        }
        if (!std::strcmp(name, "date")) {
            out = PlistValue::makeString(std::move(t), PlistValue::Type::Date);
            return true;
        }
        if (!std::strcmp(name, "data")) {
            std::string bytes;
            if (!decodeBase64(t, bytes)) return fail(n, "<data> is not valid base64");
            out = PlistValue::makeString(std::move(bytes), PlistValue::Type::Data);
            return true;
        }
        if (!std::strcmp(name, "integer")) {
            const char* p = t.c_str();
            while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE
            // would reject a good number.
            errno = 0;
            long long v = std::strtoll(p, &end, 10);
            // "1.5" and "0x10" leave a rest after the digits and are refused, as is blank text,
            // where nothing converts.
            if (end == p || !onlySpace(end)) return fail(n, "<integer> \"" + t + "\" is not a whole number");
            if (errno == ERANGE) return fail(n, "<integer> \"" + t + "\" is out of range");
            out = PlistValue::makeInteger(v);
            return true;
        }
        if (!std::strcmp(name, "real")) {
            double v;
            if (!parseNumber(t, v)) return fail(n, "<real> \"" + t + "\" is not a number");
            out = PlistValue::makeReal(v);
            return true;
        }
        return fail(n, std::string("unknown element <") + name + ">");
    }
};

} // namespace

bool PlistReader::parseText(const std::string& text, PlistValue& out, std::string& error, const std::string& sourceName,
                            int maxDepth, TooDeep tooDeep) {
    try {
        // Cleared first, so that an early return leaves None and not a value from an earlier call.
        out = PlistValue();
        if (text.compare(0, 6, "bplist") == 0) {
            error = sourceName + ": binary property lists are not supported (save it as XML)";
            return false;
        }
        // Tested here as well as in parseFile, because callers may pass text directly.
        if (text.size() > kMaxBytes) {
            error = sourceName + ": larger than " + std::to_string(kMaxBytes) + " bytes";
            return false;
        }
        pugi::xml_document doc;
        // load_buffer works on a copy, so text stays intact for line counting.
        // parse_ws_pcdata_single keeps white space that is an element's sole content; without it a
        // string holding just a space would come out empty.
        pugi::xml_parse_result res = doc.load_buffer(
            text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
        // Clamps the limit to 1..64, so 0 becomes 1 and 100 becomes 64. The int() makes a
        // temporary, because std::min takes references and binding one to the constant itself
        // could require an out-of-class definition.
        Converter conv{text, sourceName, std::max(1, std::min(maxDepth, int(kMaxDepth))), tooDeep == TooDeep::Skip, {}};
        if (!res) {
            int line = conv.lineOf(res.offset);
            error = sourceName + ": line " + std::to_string(line) + ": not well-formed XML (" + res.description() + ")";
            return false;
        }
        pugi::xml_node root = doc.document_element();
        if (!root) {
            error = sourceName + ": empty document";
            return false;
        }
        pugi::xml_node value = root;
        if (!std::strcmp(root.name(), "plist")) {
            // Reset to a null node to mark that no value is found yet. The plist wrapper itself is
            // optional: any other root is converted directly.
            value = pugi::xml_node();
            for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element) continue;
                if (value) {
                    conv.fail(c, "<plist> holds more than one value");
                    error = conv.error;
                    return false;
                }
                value = c;
            }
            if (!value) {
                error = sourceName + ": <plist> holds no value";
                return false;
            }
        }
        // Built apart from out, so a tree left half-filled by a failure is dropped.
        PlistValue result;
        if (!conv.convert(value, result, 1)) {
            error = conv.error;
            return false;
        }
        out = std::move(result);
        return true;
    } catch (const std::bad_alloc&) {
        error = sourceName + ": out of memory while reading";
    } catch (...) {
        error = sourceName + ": unexpected failure while reading";
    }
    // Reached only after an exception; the ordinary paths return inside the try block.
    out = PlistValue();
    return false;
}

bool PlistReader::parseFile(const std::string& path, PlistValue& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which the cast to size_t below would turn into a huge number.
    if (size < 0) {
        error = path + ": cannot read the file";
        return false;
    }
    if (size_t(size) > kMaxBytes) {
        error = path + ": larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::string text(size_t(size), '\0');
    // A short read sets the fail state, so a file that shrank in the meantime is reported and not
    // parsed with trailing zero bytes.
    if (size > 0 && !in.read(&text[0], size)) {
        error = path + ": cannot read the file";
        return false;
    }
    return parseText(text, out, error, path);
}

} // namespace eng
