// The browser page's entry: starts the game on the page's canvas and hands its frames to the animation frame.
#include <cxxabi.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "WebGame.h"
#include "app/GameSession.h"
#include "base/Log.h"
#include "core/Director.h"
#include "scene/LabelAtlas.h"
#include "scene/LabelTTF.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "store/KeyValueStore.h"

namespace {

WebGame* game = nullptr;
std::string answer; // the last string handed to the page; valid until the next call

EM_JS(int, pageWidth, (), { return Module.pindolCanvasSize()[0]; });
EM_JS(int, pageHeight, (), { return Module.pindolCanvasSize()[1]; });
EM_JS(void, pageStarted, (int ok), { Module.pindolStarted(!!ok); });
EM_JS(int, pageRelay, (char* out, int size), { return stringToUTF8(Module.pindolRelay(), out, size); });

// The page names the relay; one it names badly is no relay, said once in the console.
void useRelayOfPage() {
    char text[300] = {};
    pageRelay(text, sizeof text);
    const std::string given = text;
    if (!given.empty() && !GameSession::setRelayAddress(given))
        eng::logWarn("online: the page's relay is not HOST:PORT: " + given);
}

std::string demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}

// A node and its subtree as the desktop's script driver prints them (its `scene` command), so
// the page's tests read the same shapes as the headless ones.
nlohmann::json describeNode(const eng::Node* node) {
    nlohmann::json j;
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
    if (auto* s = dynamic_cast<const eng::Sprite*>(node)) j["frame"] = s->getFrameName();
    if (auto* l = dynamic_cast<const eng::LabelTTF*>(node)) j["text"] = l->getString();
    if (auto* l = dynamic_cast<const eng::LabelAtlas*>(node)) j["text"] = l->getString();
    nlohmann::json kids = nlohmann::json::array();
    for (const eng::Node* child : node->getChildren()) kids.push_back(describeNode(child));
    j["children"] = std::move(kids);
    return j;
}

void step(void*) {
    if (!game) return;
    game->frame();
    if (game->hasEnded()) {
        // The title's quit: a page cannot close itself, so the game stops and the page says so.
        emscripten_cancel_main_loop();
        game->shutdown();
        EM_ASM({ Module.pindolEnded(); });
    }
}

} // namespace

// What the page and its tests ask of the running game. Strings stay valid until the next call.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pindol_set_visible(int visible) {
    if (game) game->setVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE const char* pindol_scene() {
    eng::Scene* scene = eng::Director::shared().getRunningScene();
    answer = nlohmann::json{{"scene", scene ? describeNode(scene) : nlohmann::json(nullptr)}}.dump();
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* pindol_store() {
    nlohmann::json values = nlohmann::json::object();
    if (auto* store = eng::KeyValueStore::shared()) {
        for (const auto& v : store->all()) {
            switch (v.type) {
            case eng::StoredValue::Int: values[v.key] = v.intValue; break;
            case eng::StoredValue::Bool: values[v.key] = v.intValue != 0; break;
            case eng::StoredValue::String: values[v.key] = v.stringValue; break;
            }
        }
    }
    answer = nlohmann::json{{"store", values}}.dump();
    return answer.c_str();
}

// The game's work per frame since the last call, in ms: "[...]".
EMSCRIPTEN_KEEPALIVE const char* pindol_frame_work() {
    answer = nlohmann::json(game ? game->takeFrameWork() : std::vector<float>()).dump();
    return answer.c_str();
}

// Design point (x, y) as CSS pixels from the canvas's top left: "[cx, cy]".
EMSCRIPTEN_KEEPALIVE const char* pindol_design_to_canvas(float x, float y) {
    float cx = 0, cy = 0;
    if (game) game->designToCanvas(x, y, cx, cy);
    answer = nlohmann::json::array({cx, cy}).dump();
    return answer.c_str();
}

} // extern "C"

int main() {
    static WebGame web;
    game = &web;
    useRelayOfPage();
    const bool ok = web.start("/resources", "/save/", pageWidth(), pageHeight());
    pageStarted(ok);
    if (!ok) return 1;
    // 0: one frame per animation frame, at the display's rate.
    emscripten_set_main_loop_arg(step, nullptr, 0, false);
    return 0;
}
