// The online match link's base: connect, select the region, match into a room, leave and disconnect.
#include "battle/NetworkLogic.h"

#include "base/Log.h"
#include "common/ProductSettings.h"

namespace {

// Drives one link through its states: run() starts work from the current state, the client's
// callbacks set the next one, and a later run() carries on from there. The first run() connects,
// and with autoJoin_ set a good connection leads straight into matchmaking; INPUT_EXIT in a room
// leads through leaving to disconnecting. Connection failures set failed_ before the closing
// state, while a failed room request only falls back to STATE_CONNECTED.
constexpr const char* kRegion = "jp";
constexpr const char* kUserName = "Android";

// Built on the first call, so static initialisation order does not matter; returned by reference
// because setRelayAddress() writes through it.
std::string& relayHostSetting() {
    static std::string host = ProductSettings::kRelayHost;
    return host;
}
bool named = false;
int& relayPortSetting() {
    static int port = ProductSettings::kRelayPort;
    return port;
}

} // namespace

void NetworkLogic::setRelayAddress(const std::string& host, int port) {
    relayHostSetting() = host.empty() ? ProductSettings::kRelayHost : host;
    named = !host.empty();
    // A port out of range falls back alone: a named host with port 70000 keeps the host and takes
    // the default port. An empty host resets both, whatever the port.
    relayPortSetting() = host.empty() || port <= 0 || port > 65535 ? ProductSettings::kRelayPort : port;
}
const std::string& NetworkLogic::relayHost() { return relayHostSetting(); }
int NetworkLogic::relayPort() { return relayPortSetting(); }
bool NetworkLogic::relayNamed() { return named; }

NetworkLogic::NetworkLogic() : client_(*this, ProductSettings::kRealtimeAppId, ProductSettings::kRealtimeAppVersion) {}

NetworkLogic::~NetworkLogic() = default;

void NetworkLogic::run() {
    switch (getState()) {
    case STATE_LEFT:
        // Set before disconnect(), which may reach disconnectReturn() at once; the other order
        // would overwrite the final state with STATE_DISCONNECTING.
        stateAccessor_.setState(STATE_DISCONNECTING);
        disconnect();
        break;
    case STATE_JOINED:
        if (lastInput_ == INPUT_EXIT) {
            client_.opLeaveRoom();
            stateAccessor_.setState(STATE_LEAVING);
        }
        break;
    case STATE_INITIALIZED: connect(); break;
    default: break;
    }
    // Cleared before service(), so an input set by a callback, as restartMatchmaking() does,
    // survives until the next run().
    lastInput_ = INPUT_NON;
    client_.service();
}

void NetworkLogic::connect() {
    net::ConnectOptions options;
    options.userName = kUserName;
    // Empty on the first connection; after that, the id connectReturn() stored, so a reconnect
    // presents the same one.
    options.userId = userId_;
    options.serverHost = relayHost();
    options.serverPort = static_cast<uint16_t>(relayPort());
    stateAccessor_.setState(STATE_CONNECTING);
    // A refused call brings no callback: waiting for one would leave the player looking at
    // "connecting" for ever.
    if (!client_.connect(options)) {
        eng::logWarn("online: cannot start a connection to " + options.serverHost + ":" + std::to_string(relayPort()));
        // Set before the state, because listeners run inside setState() and may ask hasFailed().
        failed_ = true;
        stateAccessor_.setState(STATE_DISCONNECTED);
    }
}

void NetworkLogic::onAvailableRegions(const std::vector<std::string>& regions) { client_.selectRegion(kRegion); }

void NetworkLogic::connectReturn(int errorCode, const std::string& errorString, const std::string& region) {
    if (errorCode != 0) {
        eng::logWarn("online: the relay refused the connection (" + std::to_string(errorCode) + " " + errorString +
                     ")");
        failed_ = true;
        stateAccessor_.setState(STATE_DISCONNECTING);
        shutDown();
        return;
    }
    userId_ = client_.getUserID();
    stateAccessor_.setState(STATE_CONNECTED);
    if (autoJoin_) opJoinRandomOrCreateRoom();
}

void NetworkLogic::opJoinRandomOrCreateRoom() {
    net::RoomOptions options;
    options.isOpen = true;
    options.isVisible = true;
    options.maxPlayers = 0;
    // A refused request brings no answer either; stay connected and idle, as a failed one does.
    stateAccessor_.setState(client_.opJoinRandomOrCreateRoom(options) ? STATE_JOINING : STATE_CONNECTED);
}

bool NetworkLogic::matchmakeAgain() {
    if (getState() != STATE_CONNECTED) return false;
    opJoinRandomOrCreateRoom();
    return getState() == STATE_JOINING;
}

void NetworkLogic::joinRandomOrCreateRoomReturn(int localPlayerNumber, int errorCode, const std::string& errorString) {
    if (errorCode != 0) {
        eng::logWarn("online: matchmaking failed (" + std::to_string(errorCode) + " " + errorString + ")");
        // run() starts nothing in this state, so the link idles until matchmakeAgain().
        stateAccessor_.setState(STATE_CONNECTED);
        return;
    }
    roomName_ = client_.getCurrentlyJoinedRoom().getName();
    stateAccessor_.setState(STATE_JOINED);
}

void NetworkLogic::leaveRoomReturn(int errorCode, const std::string& errorString) {
    if (errorCode != 0) {
        stateAccessor_.setState(STATE_DISCONNECTING);
        shutDown();
        return;
    }
    stateAccessor_.setState(STATE_LEFT);
}

void NetworkLogic::disconnect() { shutDown(); }

void NetworkLogic::shutDown() {
    // With nothing to close, the end is reported here instead of by a callback. The call is
    // virtual: NetworkLogicPvP turns it into a fresh start when retrying.
    if (!client_.disconnect()) disconnectReturn();
}

void NetworkLogic::disconnectReturn() { stateAccessor_.setState(STATE_DISCONNECTED); }

void NetworkLogic::connectionErrorReturn(int errorCode) {
    turnedAway_ = errorCode == net::kErrFull || errorCode == net::kErrUnavailable;
    eng::logWarn(turnedAway_ ? "online: the relay turned the connection away (" + std::to_string(errorCode) + ")"
                             : "online: the connection to the relay failed (" + std::to_string(errorCode) + ")");
    failed_ = true;
    stateAccessor_.setState(STATE_DISCONNECTED);
}
