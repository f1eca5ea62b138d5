// The browser page's entry: starts the game on the page's canvas and hands its frames to the animation frame.
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

#include "WebGame.h"
#include "app/GameSession.h"
#include "app/NodeDescription.h"
#include "app/StoreDescription.h"
#include "base/Log.h"
#include "core/Director.h"
#include "scene/Scene.h"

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
    answer = nlohmann::json{{"store", describeStore()}}.dump();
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
