// A node tree as JSON, the shape the hosts' test drivers print for a scene.
#pragma once

#include <nlohmann/json.hpp>

namespace eng {
class Node;
}

// {class, tag, x, y, w, h (world box, design points), visible, opacity, color, [frame], [text],
// children}, for `node` and every node below it. `node` must not be null.
nlohmann::json describeNode(const eng::Node* node);
