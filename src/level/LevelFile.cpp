// Reads a level file (the b2dJson scene layout of the R.U.B.E. Box2D editor) into plain, checked data.
#include "level/LevelFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// A refusal on its way out of the reader: what is wrong and where.
struct Fault {
    // Text already joined with its place, such as "body 3 fixture 0: no shape"; parse puts the
    // level's name in front of it.
    std::string what;
};

// Leaves the reader by throwing, so code after a failed check may rely on what was checked. An
// empty `where`, used for the top level, drops the colon as well.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Fault{where.empty() ? what : where + ": " + what};
}

// The editor writes some floats as the eight hex digits of their bits.
bool hexFloat(const std::string& s, float& out) {
    // Exactly eight digits are needed for 32 bits, so a decimal string such as "1.5" is turned
    // away here.
    if (s.size() != 8) return false;
    uint32_t bits = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Each digit pushes the earlier ones up four bits, so the first ends in the top four:
        // "3F800000" gives 0x3F800000, which is 1.0f.
        bits = bits << 4 | uint32_t(d);
    }
    // Copying the bytes reinterprets the bits without the undefined behaviour of reading an
    // integer through a float pointer. The result can be an infinity or NaN ("7FC00000"), so the
    // caller has to test it.
    std::memcpy(&out, &bits, sizeof out);
    return true;
}

// Null when the key is absent, but a pointer to a JSON null when the file spells out null; callers
// that want a default test for both. The pointer leads into the parsed document and is good only
// while that lives.
const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// The single gate for floating-point values: a missing or null value gives the fallback, which
// isn't itself range-checked, and anything else must be a finite number from lo to hi, both ends
// included. `v` may be null; `key` serves just the messages.
float numberValue(const json* v, const char* key, float fallback, float lo, float hi, const std::string& where) {
    if (!v || v->is_null()) return fallback;
    double d = 0;
    if (v->is_number()) {
        d = v->get<double>();
    } else if (v->is_string()) {
        float f = 0;
        if (!hexFloat(v->get_ref<const std::string&>(), f)) fail(where, std::string("\"") + key + "\" is not a number");
        d = f;
    } else {
        fail(where, std::string("\"") + key + "\" is not a number");
    }
    // Must come before the range test: NaN compares false with both bounds and would slip through
    // it.
    if (!std::isfinite(d)) fail(where, std::string("\"") + key + "\" is not a finite number");
    if (d < lo || d > hi) fail(where, std::string("\"") + key + "\" is out of range (" + std::to_string(d) + ")");
    // The value lies between two floats by now, so narrowing can round it but not overflow.
    return float(d);
}

float number(const json& obj, const char* key, float fallback, float lo, float hi, const std::string& where) {
    return numberValue(member(obj, key), key, fallback, lo, hi, where);
}

// Works through a double, which holds any 32-bit integer exactly. A value written as 3.0 is
// accepted as 3, while 3.5 is refused. Unlike numberValue, it takes no hex strings.
int integer(const json& obj, const char* key, int fallback, int lo, int hi, const std::string& where) {
    const json* v = member(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_number()) fail(where, std::string("\"") + key + "\" is not a whole number");
    const double d = v->get<double>();
    if (!std::isfinite(d) || d != std::floor(d)) fail(where, std::string("\"") + key + "\" is not a whole number");
    if (d < lo || d > hi) fail(where, std::string("\"") + key + "\" is out of range (" + std::to_string(d) + ")");
    // The bounds are ints and the value is whole, so this conversion is exact; without the range
    // test above, a large number would make it undefined.
    return int(d);
}

// Strict about the type: 0 and 1 are refused rather than read as false and true.
bool boolean(const json& obj, const char* key, bool fallback, const std::string& where) {
    const json* v = member(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_boolean()) fail(where, std::string("\"") + key + "\" is not true or false");
    return v->get<bool>();
}

// Missing, null and "" all come back as an empty string, so callers can't tell them apart and
// treat empty as not given.
std::string text(const json& obj, const char* key, const std::string& where) {
    const json* v = member(obj, key);
    if (!v || v->is_null()) return {};
    if (!v->is_string()) fail(where, std::string("\"") + key + "\" is not a string");
    return v->get<std::string>();
}

b2Vec2 vec(const json& obj, const char* key, float limit, const std::string& where) {
    const json* v = member(obj, key);
    if (!v || v->is_null()) return {0, 0};
    // A bare 0 is accepted as shorthand for the zero vector; any other bare number falls through
    // to the error below.
    if (v->is_number() && v->get<double>() == 0) return {0, 0};
    if (!v->is_object()) fail(where, std::string("\"") + key + "\" is not a vector");
    const std::string w = where + " " + key;
    // Each component is checked by itself against -limit to limit, and a missing one counts as 0,
    // so {"x": 2} gives (2, 0).
    return {number(*v, "x", 0, -limit, limit, w), number(*v, "y", 0, -limit, limit, w)};
}

// Returns a reference into the document, or to a shared empty list when the key is missing or
// null, so callers can loop without a special case. The count is checked before any entry is read.
const json& array(const json& obj, const char* key, size_t maxCount, const std::string& where) {
    // Static because the function returns a reference; a local list would be gone by the time the
    // caller used it.
    static const json empty = json::array();
    const json* v = member(obj, key);
    if (!v || v->is_null()) return empty;
    if (!v->is_array()) fail(where, std::string("\"") + key + "\" is not a list");
    if (v->size() > maxCount) fail(where, std::string("too many entries in \"") + key + "\"");
    return *v;
}

// Points are stored as two parallel lists: x [0, 1, 1] and y [0, 0, 1] give (0,0), (1,0), (1,1).
// Minimum counts and spacing are left to the callers, as polygons and chains have different rules.
std::vector<b2Vec2> vertices(const json& shape, const std::string& where) {
    const json* v = member(shape, "vertices");
    if (!v || !v->is_object()) fail(where, "no vertices");
    const json* xs = member(*v, "x");
    const json* ys = member(*v, "y");
    if (!xs || !ys || !xs->is_array() || !ys->is_array()) fail(where, "vertices need \"x\" and \"y\" lists");
    if (xs->size() != ys->size()) fail(where, "vertex lists of different lengths");
    // Tested before the reserve below, so an oversized list costs no further memory.
    if (xs->size() > LevelFile::kMaxChainVertices) fail(where, "too many vertices");
    std::vector<b2Vec2> out;
    out.reserve(xs->size());
    for (size_t i = 0; i < xs->size(); ++i) {
        const std::string w = where + " vertex " + std::to_string(i);
        // A null entry inside a list takes the fallback 0 and keeps its place, so later x and y
        // values stay paired.
        out.push_back({numberValue(&(*xs)[i], "x", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, w),
                       numberValue(&(*ys)[i], "y", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, w)});
    }
    return out;
}

// The z part of the 3D cross product: positive when b turns counterclockwise from a, negative when
// clockwise, 0 when they are parallel. (1,0) and (0,1) give 1.
float cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }

// Box2D refuses (or asserts on) edges shorter than its linear slop.
void checkSpacing(const std::vector<b2Vec2>& v, bool closed, const std::string& where) {
    // Distances are compared squared, which spares a square root for each pair.
    const float minSq = b2_linearSlop * b2_linearSlop;
    // Written as i + 1 < size rather than i < size - 1, because the unsigned subtraction would
    // wrap round on an empty list.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (b2DistanceSquared(v[i], v[i + 1]) <= minSq)
            fail(where, "vertices " + std::to_string(i) + " and " + std::to_string(i + 1) + " are too close");
    // A loop has one more edge, from the last vertex back to the first, which the walk above
    // doesn't visit.
    if (closed && v.size() > 2 && b2DistanceSquared(v.front(), v.back()) <= minSq)
        fail(where, "first and last vertices are too close");
}

// Box2D needs a strictly convex polygon of 3 to 8 vertices with a real area.
void checkPolygon(const std::vector<b2Vec2>& v, const std::string& where) {
    const size_t n = v.size();
    if (n < 3 || n > size_t(b2_maxPolygonVertices)) fail(where, "a polygon needs 3 to 8 vertices");
    // Compares all pairs, not just neighbours, with twice the linear slop as the limit (the 4 is
    // that 2 squared). With at most 8 vertices this is no more than 28 pairs.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (b2DistanceSquared(v[i], v[j]) <= 4 * b2_linearSlop * b2_linearSlop)
                fail(where, "polygon vertices too close");
    // Direction of the first corner, 0 until one is seen. Either winding is accepted as long as
    // the later corners turn the same way.
    int sign = 0;
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 e1 = v[(i + 1) % n] - v[i];
        const b2Vec2 e2 = v[(i + 2) % n] - v[(i + 1) % n];
        const float c = cross(e1, e2);
        // The cross product is the two edge lengths times the sine of the turn, so this refuses
        // corners whose sine is 0.001 or less, whatever the polygon's size. That covers both edges
        // running straight on and edges doubling back.
        if (std::fabs(c) <= 1e-3f * e1.Length() * e2.Length()) fail(where, "polygon has a straight or folded corner");
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) fail(where, "polygon is not convex");
        sign = s;
        // Sums twice the signed area (the shoelace formula). The unit square (0,0), (1,0), (1,1),
        // (0,1) adds 0 + 1 + 1 + 0 = 2, halved below to 1; a clockwise order gives -2, hence the
        // fabs.
        area += cross(v[i], v[(i + 1) % n]);
    }
    if (std::fabs(area) * 0.5f < 1e-6f) fail(where, "polygon has no area");
}

// Reads the surface and filter values, then whichever shape keys are present. Since each present
// shape is read in full before the count is judged, a broken second shape is reported by its own
// error rather than as "more than one shape".
LevelFile::Fixture readFixture(const json& f, const std::string& where) {
    if (!f.is_object()) fail(where, "not an object");
    LevelFile::Fixture out;
    out.name = text(f, "name", where);
    out.density = number(f, "density", 0, 0, LevelFile::kMaxMaterial, where);
    out.friction = number(f, "friction", 0, 0, LevelFile::kMaxMaterial, where);
    out.restitution = number(f, "restitution", 0, 0, LevelFile::kMaxMaterial, where);
    out.sensor = boolean(f, "sensor", false, where);
    out.category = integer(f, "filter-categoryBits", 1, 0, 0xFFFF, where);
    out.mask = integer(f, "filter-maskBits", 0xFFFF, 0, 0xFFFF, where);
    out.group = integer(f, "filter-groupIndex", 0, -32768, 32767, where);

    // Counts shape keys by presence: even "circle": null counts as present and is refused for not
    // being an object.
    int shapes = 0;
    if (const json* c = member(f, "circle")) {
        ++shapes;
        if (!c->is_object()) fail(where, "circle is not an object");
        out.shape = LevelFile::Shape::Circle;
        out.center = vec(*c, "center", LevelFile::kMaxCoordinate, where + " circle");
        out.radius = number(*c, "radius", 0, 0, LevelFile::kMaxCoordinate, where + " circle");
        // A missing radius reads as 0 and ends up here too.
        if (!(out.radius > b2_linearSlop)) fail(where, "circle radius too small");
    }
    if (const json* p = member(f, "polygon")) {
        ++shapes;
        if (!p->is_object()) fail(where, "polygon is not an object");
        out.shape = LevelFile::Shape::Polygon;
        out.vertices = vertices(*p, where + " polygon");
        checkPolygon(out.vertices, where + " polygon");
    }
    if (const json* e = member(f, "edge")) {
        ++shapes;
        if (!e->is_object()) fail(where, "edge is not an object");
        out.shape = LevelFile::Shape::Edge;
        const std::string w = where + " edge";
        // An edge with both end points missing becomes two zero vectors, which the spacing check
        // below refuses.
        out.vertices = {vec(*e, "vertex1", LevelFile::kMaxCoordinate, w),
                        vec(*e, "vertex2", LevelFile::kMaxCoordinate, w)};
        checkSpacing(out.vertices, false, w);
        // The ghost points are read and range-checked even when their flags are false, so the
        // flags decide whether prev and next mean anything.
        out.hasPrev = boolean(*e, "hasVertex0", false, w);
        out.hasNext = boolean(*e, "hasVertex3", false, w);
        out.prev = vec(*e, "vertex0", LevelFile::kMaxCoordinate, w);
        out.next = vec(*e, "vertex3", LevelFile::kMaxCoordinate, w);
    }
    if (const json* c = member(f, "chain")) {
        ++shapes;
        if (!c->is_object()) fail(where, "chain is not an object");
        out.shape = LevelFile::Shape::Chain;
        const std::string w = where + " chain";
        out.vertices = vertices(*c, w);
        out.hasPrev = boolean(*c, "hasPrevVertex", false, w);
        out.hasNext = boolean(*c, "hasNextVertex", false, w);
        out.prev = vec(*c, "prevVertex", LevelFile::kMaxCoordinate, w);
        out.next = vec(*c, "nextVertex", LevelFile::kMaxCoordinate, w);
        // The editor writes a closed loop as a chain whose ghost vertices wrap around.
        const size_t n = out.vertices.size();
        // The comparison is exact. Vertices A, B, C, D with prev D and next A make a loop, and A
        // isn't repeated at the end of the list. Testing n >= 3 first also keeps the index n - 1
        // from wrapping on an empty list.
        out.loop =
            n >= 3 && out.hasPrev && out.hasNext && out.prev == out.vertices[n - 1] && out.next == out.vertices[0];
        if (n < 2) fail(w, "a chain needs at least 2 vertices");
        // Needs out.loop already set, since that decides whether the closing edge is checked too.
        checkSpacing(out.vertices, out.loop, w);
    }
    if (shapes != 1) fail(where, shapes == 0 ? "no shape (circle, polygon, edge or chain)" : "more than one shape");
    return out;
}

// Custom properties: a list of {"name": ..., "int"|"float"|"string"|"bool"|...: value}.
struct Custom {
    // Empty when the property is absent; callers then use their own defaults.
    std::string uniqueName, frame, sheet;
    int tag = 0;
    float pointsPerMeter = 0;
    bool hasPointsPerMeter = false;
};

// Picks out the five known names and passes over the others without reading their values. When a
// name occurs twice, the later entry wins.
Custom readCustom(const json& obj, const std::string& where) {
    Custom out;
    const json& list = array(obj, "customProperties", 4096, where);
    for (size_t i = 0; i < list.size(); ++i) {
        const json& p = list[i];
        const std::string w = where + " custom property " + std::to_string(i);
        if (!p.is_object()) fail(w, "not an object");
        const std::string name = text(p, "name", w);
        if (name == "uniqueName") out.uniqueName = text(p, "string", w);
        else if (name == "frame") out.frame = text(p, "string", w);
        else if (name == "sheet") out.sheet = text(p, "string", w);
        else if (name == "tag") out.tag = integer(p, "int", 0, 0, 1 << 30, w);
        else if (name == "pointsPerMeter") {
            out.pointsPerMeter = number(p, "float", 32, 0.01f, 100000, w);
            // Recorded separately so that readAll can leave the level's default scale alone when
            // the property is absent.
            out.hasPointsPerMeter = true;
        }
    }
    return out;
}

// Drops the folders, with either kind of slash, and the last extension: "../art/crate.big.png"
// gives "crate.big". A name whose only dot comes first, such as ".png", is kept whole, so the
// result isn't emptied.
std::string baseName(const std::string& file) {
    size_t slash = file.find_last_of("/\\");
    std::string b = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = b.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? b : b.substr(0, dot);
}

// Fills `out` as it goes and throws Fault at the first problem, leaving it half filled, so parse
// hands it a scratch object. Bodies come first because joints and images refer to them by index
// and are checked against their count.
void readAll(const json& root, LevelFile& out) {
    if (!root.is_object()) fail("", "the top level is not an object");
    const Custom rootCustom = readCustom(root, "world");
    if (rootCustom.hasPointsPerMeter) out.pointsPerMeter = rootCustom.pointsPerMeter;
    out.sheet = rootCustom.sheet;

    // One set for bodies and for images without a body, so these can't share a unique name. Joints
    // have a set of their own and may reuse a body's name.
    std::set<std::string> names;
    auto claim = [&names](const std::string& name, const std::string& where) {
        if (name.empty()) return;
        if (!names.insert(name).second) fail(where, "unique name \"" + name + "\" is used twice");
    };

    const json& bodies = array(root, "body", LevelFile::kMaxBodies, "");
    for (size_t i = 0; i < bodies.size(); ++i) {
        const json& b = bodies[i];
        const std::string where = "body " + std::to_string(i);
        if (!b.is_object()) fail(where, "not an object");
        LevelFile::Body body;
        body.name = text(b, "name", where);
        const Custom c = readCustom(b, where);
        // A body without the property goes by its plain name, so two bodies both called "crate"
        // are refused unless a uniqueName tells them apart.
        body.uniqueName = c.uniqueName.empty() ? body.name : c.uniqueName;
        body.tag = c.tag;
        body.type = integer(b, "type", 0, 0, 2, where);
        body.position = vec(b, "position", LevelFile::kMaxCoordinate, where);
        body.angle = number(b, "angle", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, where);
        body.linearVelocity = vec(b, "linearVelocity", LevelFile::kMaxSpeed, where);
        body.angularVelocity = number(b, "angularVelocity", 0, -LevelFile::kMaxSpeed, LevelFile::kMaxSpeed, where);
        body.linearDamping = number(b, "linearDamping", 0, 0, LevelFile::kMaxMaterial, where);
        body.angularDamping = number(b, "angularDamping", 0, 0, LevelFile::kMaxMaterial, where);
        body.gravityScale = number(b, "gravityScale", 1, -1000, 1000, where);
        body.bullet = boolean(b, "bullet", false, where);
        body.fixedRotation = boolean(b, "fixedRotation", false, where);
        body.awake = boolean(b, "awake", false, where);
        body.active = boolean(b, "active", true, where);
        body.allowSleep = boolean(b, "allowSleep", false, where);
        const json& fixtures = array(b, "fixture", LevelFile::kMaxFixturesPerBody, where);
        for (size_t k = 0; k < fixtures.size(); ++k)
            body.fixtures.push_back(readFixture(fixtures[k], where + " fixture " + std::to_string(k)));
        claim(body.uniqueName, where);
        out.bodies.push_back(std::move(body));
    }

    const int bodyCount = int(out.bodies.size());
    const json& joints = array(root, "joint", LevelFile::kMaxBodies * 4, "");
    std::set<std::string> jointNames;
    for (size_t i = 0; i < joints.size(); ++i) {
        const json& j = joints[i];
        const std::string where = "joint " + std::to_string(i);
        if (!j.is_object()) fail(where, "not an object");
        const std::string type = text(j, "type", where);
        if (type != "revolute") fail(where, "unsupported joint type \"" + type + "\" (only revolute joints)");
        LevelFile::Joint joint;
        joint.name = text(j, "name", where);
        const Custom c = readCustom(j, where);
        joint.uniqueName = c.uniqueName.empty() ? joint.name : c.uniqueName;
        // Presence is tested separately because 0 is a valid body index: the fallback alone would
        // quietly tie a joint with a missing key to the first body.
        const json* a = member(j, "bodyA");
        const json* b = member(j, "bodyB");
        if (!a || !b) fail(where, "needs \"bodyA\" and \"bodyB\"");
        // The full int range is let through here so that a bad index gets the clearer "does not
        // exist" message below.
        joint.bodyA = integer(j, "bodyA", 0, INT32_MIN, INT32_MAX, where);
        joint.bodyB = integer(j, "bodyB", 0, INT32_MIN, INT32_MAX, where);
        if (joint.bodyA < 0 || joint.bodyA >= bodyCount)
            fail(where, "bodyA " + std::to_string(joint.bodyA) + " does not exist");
        if (joint.bodyB < 0 || joint.bodyB >= bodyCount)
            fail(where, "bodyB " + std::to_string(joint.bodyB) + " does not exist");
        if (joint.bodyA == joint.bodyB) fail(where, "joins a body to itself");
        joint.anchorA = vec(j, "anchorA", LevelFile::kMaxCoordinate, where);
        joint.anchorB = vec(j, "anchorB", LevelFile::kMaxCoordinate, where);
        joint.collideConnected = boolean(j, "collideConnected", false, where);
        joint.referenceAngle = number(j, "refAngle", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, where);
        joint.enableLimit = boolean(j, "enableLimit", false, where);
        joint.lowerLimit = number(j, "lowerLimit", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, where);
        joint.upperLimit = number(j, "upperLimit", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, where);
        // Applies even when enableLimit is false, so the stored pair is in order if the limit is
        // switched on later.
        if (joint.lowerLimit > joint.upperLimit) fail(where, "lower limit above upper limit");
        joint.enableMotor = boolean(j, "enableMotor", false, where);
        joint.motorSpeed = number(j, "motorSpeed", 0, -LevelFile::kMaxSpeed, LevelFile::kMaxSpeed, where);
        joint.maxMotorTorque = number(j, "maxMotorTorque", 0, 0, LevelFile::kMaxTorque, where);
        if (!joint.uniqueName.empty() && !jointNames.insert(joint.uniqueName).second)
            fail(where, "unique name \"" + joint.uniqueName + "\" is used twice");
        out.joints.push_back(std::move(joint));
    }

    const json& images = array(root, "image", LevelFile::kMaxBodies * 4, "");
    for (size_t i = 0; i < images.size(); ++i) {
        const json& m = images[i];
        const std::string where = "image " + std::to_string(i);
        if (!m.is_object()) fail(where, "not an object");
        LevelFile::Image image;
        image.name = text(m, "name", where);
        const Custom c = readCustom(m, where);
        // An explicit frame property wins over the picture file's name; with neither, the image is
        // refused below.
        image.frame = c.frame.empty() ? baseName(text(m, "file", where)) : c.frame;
        if (image.frame.empty()) fail(where, "names no picture (\"file\" or a \"frame\" property)");
        image.uniqueName = c.uniqueName;
        image.tag = c.tag;
        // -1, also the fallback, means the image hangs on no body.
        image.body = integer(m, "body", -1, -1, INT32_MAX, where);
        if (image.body >= bodyCount) fail(where, "body " + std::to_string(image.body) + " does not exist");
        image.center = vec(m, "center", LevelFile::kMaxCoordinate, where);
        image.angle = number(m, "angle", 0, -LevelFile::kMaxCoordinate, LevelFile::kMaxCoordinate, where);
        image.height = number(m, "scale", 0, 0, LevelFile::kMaxCoordinate, where);
        image.aspectScale = number(m, "aspectScale", 1, 0.001f, 1000, where);
        image.flip = boolean(m, "flip", false, where);
        image.opacity = number(m, "opacity", 1, 0, 1, where);
        image.renderOrder = integer(m, "renderOrder", 0, -100000, 100000, where);
        // Images on a body skip the check and may repeat a name. An image's plain name isn't used
        // as a substitute, so those without the property claim nothing.
        if (image.body < 0) claim(image.uniqueName, where);
        out.images.push_back(std::move(image));
    }
}

} // namespace

// On success `error` is left untouched; on failure it holds one message and `out` is an empty
// level. No exception raised while parsing or reading JSON as a std::exception or Fault gets past
// it.
bool LevelFile::parse(const std::string& text, LevelFile& out, std::string& error, const std::string& sourceName) {
    out = LevelFile();
    const std::string prefix = "level " + sourceName + ": ";
    if (text.size() > kMaxFileBytes) {
        error = prefix + "file too large";
        return false;
    }
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // parse_error needs its own handler ahead of the general one because it alone carries the
        // byte position; the library reports some other failures, such as a number too large for a
        // double, as different exceptions.
        error = prefix + "not JSON (error at byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const std::exception&) {
        error = prefix + "not JSON";
        return false;
    }
    try {
        // Read into a local and moved out at the end, so a fault halfway through can't leave the
        // caller with part of a level.
        LevelFile parsed;
        readAll(root, parsed);
        out = std::move(parsed);
        return true;
    } catch (const Fault& f) {
        // Fault doesn't derive from std::exception, so the handler below wouldn't catch it.
        error = prefix + f.what;
    } catch (const std::exception& e) {
        error = prefix + "unreadable (" + e.what() + ")";
    }
    out = LevelFile();
    return false;
}
