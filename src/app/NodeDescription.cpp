// A node tree as JSON, the shape the hosts' test drivers print for a scene.
#include "app/NodeDescription.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/Node.h"
#include "scene/Sprite.h"

namespace {

// Turns a node and everything below it into nested JSON by recursion, parents before children and
// siblings in getChildren order. Class names come from the C++ runtime type and are made readable
// by the ABI's demangler; if that fails, the raw name is used.
std::string demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    // __cxa_demangle allocates its result with malloc, so it is released with free, which accepts
    // null.
    std::free(d);
    return out;
}

} // namespace

nlohmann::json describeNode(const eng::Node* node) {
    nlohmann::json j;
    // typeid of the dereferenced pointer gives the object's actual class, not eng::Node.
    j["class"] = demangle(typeid(*node).name());
    j["tag"] = node->getTag();
    const eng::Rect box = node->worldBoundingBox();
    j["x"] = box.minX();
    j["y"] = box.minY();
    j["w"] = box.size.width;
    j["h"] = box.size.height;
    j["visible"] = node->isVisible();
    j["opacity"] = node->getOpacity();
    const eng::Color3B& c = node->getColor();
    j["color"] = {c.r, c.g, c.b};
    // "frame" and "text" exist only for nodes of these types, so a reader must allow for their
    // absence.
    if (auto* s = dynamic_cast<const eng::Sprite*>(node)) j["frame"] = s->getFrameName();
    if (auto* l = dynamic_cast<const eng::LabelTTF*>(node)) j["text"] = l->getString();
    if (auto* l = dynamic_cast<const eng::LabelAtlas*>(node)) j["text"] = l->getString();
    nlohmann::json kids = nlohmann::json::array();
    for (const eng::Node* child : node->getChildren()) kids.push_back(describeNode(child));
    j["children"] = std::move(kids);
    return j;
}
