// What every host does to run the game: its storage, the application object's launch, background, foreground and end, notices and the relay address.
#include "app/GameSession.h"

#include "app/AppEntry.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "battle/NetworkLogic.h"
#include "common/HostBridge.h"
#include "core/Director.h"
#include "platform/FileUtils.h"
#include "render/ImageWriter.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "store/KeyValueStore.h"
#include "ui/BaseBaseLayer.h"
#include "ui/GameUtilityWidgets.h"
#include "ui/PopupMiniLayer.h"

namespace {
// Above everything a screen shows, tutorial arrows included.
constexpr int kNoticeZOrder = 20000;
} // namespace

GameSession::GameSession() = default;

GameSession::~GameSession() { close(); }

// open_ is set before anything can fail, so close still has work to do when the store cannot be
// opened. An empty saveDir leaves the writable path as it was; the store is then opened in
// whichever directory is in force.
std::string GameSession::openStorage(const std::string& resourceRoot, const std::string& saveDir) {
    open_ = true;
    eng::FileUtils& files = *eng::FileUtils::shared();
    files.setResourceRoot(resourceRoot);
    if (!saveDir.empty()) files.setWritablePath(saveDir);
    const std::string writable = files.getWritablePath();
    std::string inUse;
    std::unique_ptr<eng::KeyValueStore> store = eng::makeSqliteStore(writable + "store.sqlite3", &inUse);
    if (!store) {
        eng::logError(inUse);
        return std::string();
    }
    // The store becomes shared only once it has opened; after a failure no store is installed
    // here, and the message makeSqliteStore left in inUse is logged instead.
    eng::KeyValueStore::setShared(std::move(store));
    return writable;
}

bool GameSession::launch() {
    // Set here as well as in openStorage, so close also ends a session that was launched without
    // it.
    open_ = true;
    background_ = false;
    app_ = createGameApplication();
    if (!app_->applicationDidFinishLaunching()) {
        eng::logError("the game did not start");
        return false;
    }
    return true;
}

void GameSession::enterBackground() {
    // background_ holds the last direction taken, so two calls in a row reach the application
    // once. Before launch has created the application the call leaves the flag alone.
    if (background_ || !app_) return;
    background_ = true;
    app_->applicationDidEnterBackground();
}

void GameSession::enterForeground() {
    if (!background_ || !app_) return;
    background_ = false;
    app_->applicationWillEnterForeground();
}

bool GameSession::saveFrame(eng::Renderer& renderer, const std::string& path, std::string& error) {
    // The scene is drawn afresh first, so readFrame returns this frame and not whatever was drawn
    // earlier.
    eng::Director::shared().drawScene(renderer);
    int w = 0, h = 0;
    std::string rgba;
    if (!renderer.readFrame(w, h, rgba)) {
        error = "the frame could not be read";
        return false;
    }
    if (!eng::ImageWriter::savePng(path, w, h, rgba)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

void GameSession::close() {
    if (!open_) return;
    // Cleared first, so the destructor finds nothing to do after an explicit close. The order
    // below matters: the application hears of its end while the director, store, sound engine and
    // HostBridge are still installed, and the store is flushed before it is dropped.
    open_ = false;
    background_ = false;
    if (app_) app_->applicationWillTerminate();
    eng::Director::shared().reset();
    app_.reset();
    if (auto* store = eng::KeyValueStore::shared()) store->flush();
    eng::KeyValueStore::setShared(nullptr);
    eng::AudioEngine::setShared(nullptr);
    HostBridge::setShared(nullptr);
}

bool GameSession::showNotice(const std::string& text) {
    eng::Scene* scene = eng::Director::shared().getRunningScene();
    if (!scene) return false;
    // Only the scene's direct children are searched, and the first BaseBaseLayer found takes the
    // notice. A scene without one gives false.
    for (eng::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<BaseBaseLayer*>(child)) {
            if (eng::Node* popup = GameUtilityWidgets::popupAlert(layer, text))
                layer->reorderChild(popup, kNoticeZOrder);
            return true;
        }
    }
    return false;
}

void GameSession::setRelayAddress(const std::string& host, int port) { NetworkLogic::setRelayAddress(host, port); }

bool GameSession::setRelayAddress(const std::string& hostPort) {
    net::ConnectOptions at;
    // The address is parsed into a local, so malformed text leaves the relay address already set
    // untouched.
    if (hostPort.empty() || !net::parseServerAddress(hostPort, at)) return false;
    NetworkLogic::setRelayAddress(at.serverHost, at.serverPort);
    return true;
}
