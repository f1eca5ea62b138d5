// The real-time client: connection to pindol-relay, regions, matchmaking, rooms and events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Limits.h"
#include "Protocol.h"
#include "RealtimeListener.h"
#include "Table.h"
#include "Transport.h"

namespace net {

class RealtimeClient;

struct Player {
    int number = 0;     // from 1, in join order, assigned by the relay
    std::string name;   // the user name given to connect()
    std::string userId; // the relay-assigned user id
};

// Where and as whom to connect. An empty userId asks the relay for a new one; pass the id
// getUserID() returned at an earlier connection to keep it.
struct ConnectOptions {
    std::string userName;
    std::string userId;
    std::string serverHost = kDefaultRelayHost;
    uint16_t serverPort = kDefaultRelayPort;
};

// Reads the game's relay setting, "HOST:PORT" (a name or a numeric IPv4 address, a port from
// 1), into options.serverHost / serverPort. An empty text keeps the default relay. False,
// leaving options as they were, when malformed.
bool parseServerAddress(const std::string& hostPort, ConnectOptions& options);

// Room options for opJoinRandomOrCreateRoom. maxPlayers 0 means the relay's own bound
// (kMaxRoomPlayers); a room never holds more than that.
struct RoomOptions {
    bool isOpen = true;
    bool isVisible = true;
    int maxPlayers = 0;
};

// Who gets a raised event. A non-empty targetPlayers list (player numbers, the sender's own
// may be among them) replaces the receiver group. Only lane 0 exists: channel must be 0.
struct RaiseEventOptions {
    uint8_t channel = 0;
    ReceiverGroup receiverGroup = ReceiverGroup::Others;
    std::vector<int> targetPlayers;
};

// The room the client is in. setIsOpen / setIsVisible change it on the relay at once: a
// closed room takes no more players, a hidden one is never matched.
class MutableRoom {
public:
    const std::string& getName() const { return name_; }
    int getPlayerCount() const { return static_cast<int>(players_.size()); }
    int getMaxPlayers() const { return maxPlayers_; }
    const std::vector<Player>& getPlayers() const { return players_; }
    // Null when no player has that number.
    const Player* getPlayer(int number) const;
    int getLocalPlayerNumber() const { return localNumber_; }
    bool getIsOpen() const { return open_; }
    bool getIsVisible() const { return visible_; }
    void setIsOpen(bool open);
    void setIsVisible(bool visible);

private:
    friend class RealtimeClient;
    RealtimeClient* client_ = nullptr;
    std::string name_;
    int maxPlayers_ = 0;
    int localNumber_ = 0;
    bool open_ = true, visible_ = true;
    std::vector<Player> players_;
};

// One client per match or session. Not thread-safe: make every call, and service(), on one
// thread. Do not destroy the client from inside one of its callbacks. Nothing blocks: each call only queues packets, service() sends them, reads what
// arrived and delivers the callbacks on the calling thread; it returns within microseconds.
//
// The sequence a game goes through:
//   connect() -> onAvailableRegions -> selectRegion() -> connectReturn(0)
//   opJoinRandomOrCreateRoom() -> joinRandomOrCreateRoomReturn(number, 0) -> joinRoomEventAction...
//   opRaiseEvent() <-> customEventAction, leaveRoomEventAction
//   opLeaveRoom() -> leaveRoomReturn(0);  disconnect() -> disconnectReturn()
// A connection that cannot be made within kConnectTimeoutMs, or a relay not heard from for
// kSilenceLimitMs, ends in connectionErrorReturn; but while in a room only the room host's
// silence does: a lost front connection lets the room go on, and leaving the room then ends
// the connection (leaveRoomReturn, then disconnectReturn).
class RealtimeClient {
public:
    enum class State {
        Disconnected,    // initial, and after disconnectReturn / connectionErrorReturn
        Connecting,      // connection and hello under way
        ChoosingRegion,  // onAvailableRegions delivered, waiting for selectRegion()
        SelectingRegion, // waiting for the relay's answer
        Connected,       // connected, not in a room
        Matching,        // matchmaking and the hand-off to the room host under way
        InRoom,
        Leaving,
        Disconnecting,
    };

    // The listener must outlive the client. appId and appVersion (letters, digits, "-_.")
    // must match the peers'; the relay refuses unknown application ids.
    RealtimeClient(RealtimeListener& listener, std::string appId, std::string appVersion);
    ~RealtimeClient(); // closes any connection without callbacks
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    // Each call returns false, and does nothing, when the client is in the wrong state or an
    // argument is out of bounds; otherwise its result arrives as the callback named above.
    // connect() is the exception: from the disconnected state every failure, bad arguments
    // included, also ends in connectionErrorReturn, so a caller that ignores the result still
    // learns of it. A host name (not a numeric address) is looked up inside connect(), which
    // may then wait on the system resolver; service() never does.
    bool connect(const ConnectOptions& options);
    bool selectRegion(const std::string& region);
    bool opJoinRandomOrCreateRoom(const RoomOptions& options = RoomOptions());
    // Sends `content` (encoded at most kMaxEventBytes) to the receivers; reliable events
    // arrive once and in order, unreliable ones may be lost but never arrive twice.
    bool opRaiseEvent(bool reliable, const Table& content, uint8_t eventCode,
                      const RaiseEventOptions& options = RaiseEventOptions());
    bool opLeaveRoom();
    // Closes the connection (and leaves any room); disconnectReturn follows.
    bool disconnect();
    // The pump: call once per frame.
    void service();
    // Sends what is queued now, without reading or delivering anything: for traffic queued
    // after this frame's service() that should not wait for the next frame.
    void flush();

    State getState() const { return state_; }
    bool isInRoom() const { return state_ == State::InRoom; }
    // The user id the relay assigned at the last successful connection (empty before).
    const std::string& getUserID() const { return userId_; }
    const std::string& getRegion() const { return region_; }
    // Meaningful while isInRoom().
    const MutableRoom& getCurrentlyJoinedRoom() const { return room_; }
    MutableRoom& getCurrentlyJoinedRoom() { return room_; }
    const std::string& getAppId() const { return appId_; }
    const std::string& getAppVersion() const { return appVersion_; }

private:
    friend class MutableRoom;
    struct Pending;
    void sendRoomFlags();
    void send(LinkId link, const std::vector<uint8_t>& bytes, bool reliable);
    void onPacket(bool fromRoomHost, const uint8_t* data, size_t size);
    void onMasterMessage(const Message& m);
    void onRoomMessage(const Message& m);
    void connectRoomHost(const std::string& host, uint16_t port, const std::string& ticket);
    void dropRoomHost();
    // Gives up the room host handed to and asks the matchmaker again; false when out of tries.
    bool askAgain();
    void forgetClosedAbandoned();
    bool inRoomWithHost() const;
    // The front connection is gone while the room host still answers: the room goes on, and
    // leaving it ends the connection (leaveRoomReturn, then disconnectReturn).
    void loseMaster();
    void failConnection(int code);
    // The error code for a link the relay closed with `reason` (see TransportEvent::reason).
    static int refusal(uint32_t reason, int otherwise);
    void closeAll();
    void deliver();
    uint32_t now() const;

    RealtimeListener& listener_;
    std::string appId_, appVersion_;
    ConnectOptions options_;
    State state_ = State::Disconnected;
    std::string userId_, region_;
    MutableRoom room_;
    std::unique_ptr<Transport> transport_; // made at connect(), gone when disconnected
    LinkId master_ = 0;                    // the relay's front: name server and matchmaker
    LinkId roomHost_ = 0;                  // the room host the client was handed to
    bool masterUp_ = false, roomUp_ = false;
    std::string ticket_;
    uint32_t deadline_ = 0; // of the step under way (connect, hand-off, disconnect)
    // A room host that does not answer a hand-off soon is given up, and the matchmaker asked
    // again, a few times within the matching deadline.
    RoomOptions matchOptions_;
    uint32_t handoffDeadline_ = 0;
    int handoffRetries_ = 0;
    std::vector<LinkId> abandoned_; // room hosts given up on while still connecting
    std::unique_ptr<Pending> pending_;
};

} // namespace net
