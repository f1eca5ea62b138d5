// What the real-time client reports back: every callback runs inside RealtimeClient::service().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Table.h"

namespace net {

struct Player;

// Override what you need; every callback has an empty default. All of them run on the thread
// that calls RealtimeClient::service(), never from inside another client call, so a callback
// may call the client (raise an event, leave, disconnect) freely. Error codes are
// net::ErrorCode values (0 is success).
class RealtimeListener {
public:
    virtual ~RealtimeListener() = default;

    // The name server's region list, after connect(); answer with selectRegion().
    virtual void onAvailableRegions(const std::vector<std::string>& regions) {}
    // After selectRegion(): 0 and the region on success (getUserID() is then known), else an
    // error: an unknown application id, a refused name, a relay that speaks another layout.
    virtual void connectReturn(int errorCode, const std::string& errorString, const std::string& region) {}
    // After opJoinRandomOrCreateRoom(): the local player's number and 0, or 0 and an error;
    // the client stays connected outside any room after an error.
    virtual void joinRandomOrCreateRoomReturn(int localPlayerNumber, int errorCode, const std::string& errorString) {}
    // A player entered the current room, the local player included (right after
    // joinRandomOrCreateRoomReturn). `playerNumbers` lists everyone now in the room.
    virtual void joinRoomEventAction(int playerNumber, const std::vector<int>& playerNumbers, const Player& player) {}
    // Another player left the room, by leaving, disconnecting or falling silent for 3 s.
    virtual void leaveRoomEventAction(int playerNumber) {}
    // An event raised by the player with number `playerNumber` (possibly the local player,
    // when it was among the receivers). `content` is empty when the sender's table was not
    // a well-formed table.
    virtual void customEventAction(int playerNumber, uint8_t eventCode, const Table& content) {}
    // After opLeaveRoom(): 0 once out of the room (still connected), else an error.
    virtual void leaveRoomReturn(int errorCode, const std::string& errorString) {}
    // After disconnect(): the connection is closed.
    virtual void disconnectReturn() {}
    // The connection could not be made in time or broke (the relay went silent or away).
    // The client is disconnected afterwards; no disconnectReturn follows.
    virtual void connectionErrorReturn(int errorCode) {}
};

} // namespace net
