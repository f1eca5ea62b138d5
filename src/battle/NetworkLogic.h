// The online match link's base: connection to the relay, region, matchmaking and leaving, as a state machine pumped once per frame.
#pragma once

#include <cstdint>
#include <string>

#include "battle/StateAccessor.h"
#include "net/RealtimeClient.h"

// Owns the real-time client. Nothing touches the network until the first run(); every
// callback of the client arrives inside run(), on the calling (main) thread. Where the relay
// is comes from setRelayAddress() (the desktop host's --relay), else the product default.
class NetworkLogic : public net::RealtimeListener {
public:
    enum Input { INPUT_NON = 0, INPUT_EXIT = 1 };

    NetworkLogic();
    ~NetworkLogic() override;
    NetworkLogic(const NetworkLogic&) = delete;
    NetworkLogic& operator=(const NetworkLogic&) = delete;

    // The pump: acts on the state and the last input, then services the client.
    void run();
    // Sends what was queued since run() (this frame's state), so it leaves in this frame.
    void flush() { client_.flush(); }
    // In state 2 (a room request failed or went unanswered): asks for a room again. False
    // in any other state.
    bool matchmakeAgain();
    // The link ended because the connection broke or could not be made (not by leaving).
    bool hasFailed() const { return failed_; }
    // It failed because the relay turned the player away (stopping, or too many players from
    // this address), not because it could not be reached.
    bool wasTurnedAway() const { return turnedAway_; }
    State getState() const { return stateAccessor_.getState(); }
    // INPUT_EXIT asks to leave the room; taken at the next run() in the room, dropped otherwise.
    void setLastInput(Input input) { lastInput_ = input; }
    Input getLastInput() const { return lastInput_; }
    const std::string& getRoomName() const { return roomName_; }
    const std::string& getUserId() const { return userId_; }
    void registerForStateUpdates(NetworkLogicListener* listener) { stateAccessor_.registerForStateUpdates(listener); }

    // For every link made afterwards. An empty host restores the default.
    static void setRelayAddress(const std::string& host, int port);
    // Whether a relay was named (a page names one or none; elsewhere the default stands).
    static bool relayNamed();
    static const std::string& relayHost();
    static int relayPort();

protected:
    void connect();
    void opJoinRandomOrCreateRoom();
    void disconnect();
    // Asks the client to disconnect; ends the link at once when there is nothing to close.
    void shutDown();

    void onAvailableRegions(const std::vector<std::string>& regions) override;
    void connectReturn(int errorCode, const std::string& errorString, const std::string& region) override;
    void joinRandomOrCreateRoomReturn(int localPlayerNumber, int errorCode, const std::string& errorString) override;
    void leaveRoomReturn(int errorCode, const std::string& errorString) override;
    void disconnectReturn() override;
    void connectionErrorReturn(int errorCode) override;

    net::RealtimeClient client_;
    std::string roomName_;
    std::string userId_;
    StateAccessor stateAccessor_;
    Input lastInput_ = INPUT_NON;
    bool autoJoin_ = true;
    bool failed_ = false;
    bool turnedAway_ = false;
};
