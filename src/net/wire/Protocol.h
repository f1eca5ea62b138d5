// The packets between the real-time client and pindol-relay: their fields, encoding and checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Every packet is one MessagePack array whose first element is the operation code. The
// client talks to the relay's front (name server and matchmaker) for hello, region and
// matchmaking, then to the room host it is handed to for everything inside a room.
enum class Op : uint8_t {
    // client -> relay
    Hello = 1,              // [1, protocol, app id, app version, user name, user id]
    SelectRegion = 2,       // [2, region]
    JoinRandomOrCreate = 3, // [3, open, visible, max players]
    RoomJoin = 4,           // [4, ticket, app id, app version] (to a room host; who it is comes with the ticket)
    SetRoomFlags = 5,       // [5, open, visible]
    RaiseEvent = 6,         // [6, code, receiver group, [target numbers], content (bin)]
    LeaveRoom = 7,          // [7]
    // relay -> client
    Regions = 101,      // [101, [region...]]
    Connected = 102,    // [102, user id, region]
    Error = 103,        // [103, op answered, error code, message]
    Handoff = 104,      // [104, host, port, ticket]
    Joined = 105,       // [105, room, my number, open, visible, max, [[number, name, user id]...]]
    PlayerJoined = 106, // [106, number, name, user id]
    PlayerLeft = 107,   // [107, number]
    Event = 108,        // [108, sender number, code, content (bin)]
    Left = 109,         // [109]
};

// Error codes carried by Op::Error and reported to the client's listener.
enum ErrorCode : int {
    kOk = 0,
    kErrProtocol = 1,    // the other side speaks another packet layout
    kErrBadApp = 2,      // unknown application id
    kErrBadRequest = 3,  // a request the relay cannot accept (bad name, bad region, wrong state)
    kErrNoRoom = 4,      // no place could be found or made
    kErrTicket = 5,      // the room place expired or is not hosted here
    kErrTimeout = 6,     // no answer in time
    kErrConnection = 7,  // the connection broke
    kErrFull = 8,        // the relay takes no more players (from this address)
    kErrUnavailable = 9, // the relay is stopping and takes no one new
};

// Who receives a raised event when no target list is given.
enum class ReceiverGroup : uint8_t { Others = 0, All = 1 };

struct PlayerInfo {
    int number = 0;
    std::string name;
    std::string userId;
};

// A decoded packet: `op` says which of the fields are meaningful.
struct Message {
    Op op = Op::Hello;
    int protocol = 0;
    std::string appId, appVersion, userName, userId;
    std::string region;
    std::vector<std::string> regions;
    bool open = true, visible = true;
    int maxPlayers = 0;
    std::string ticket;
    std::string host;
    uint16_t port = 0;
    int answeredOp = 0, errorCode = 0;
    std::string message;
    std::string room;
    int number = 0;                  // my number (Joined), the player (PlayerJoined/Left), the sender (Event)
    std::vector<PlayerInfo> players; // Joined
    int code = 0;                    // event code
    ReceiverGroup group = ReceiverGroup::Others;
    std::vector<int> targets;
    std::vector<uint8_t> content; // the event's encoded table
};

// Names, ids, regions and versions: 1..kMaxNameBytes bytes of printable ASCII letters, digits
// and "-_." (user names may be any valid UTF-8 without control characters, and may be empty).
bool isValidToken(const std::string& s);
bool isValidUserName(const std::string& s);

// Encoders: each returns the bytes of one packet.
std::vector<uint8_t> encodeHello(const std::string& appId, const std::string& appVersion, const std::string& userName,
                                 const std::string& userId);
std::vector<uint8_t> encodeSelectRegion(const std::string& region);
std::vector<uint8_t> encodeJoinRandomOrCreate(bool open, bool visible, int maxPlayers);
std::vector<uint8_t> encodeRoomJoin(const std::string& ticket, const std::string& appId, const std::string& appVersion);
std::vector<uint8_t> encodeSetRoomFlags(bool open, bool visible);
std::vector<uint8_t> encodeRaiseEvent(int code, ReceiverGroup group, const std::vector<int>& targets,
                                      const std::vector<uint8_t>& content);
std::vector<uint8_t> encodeLeaveRoom();

std::vector<uint8_t> encodeRegions(const std::vector<std::string>& regions);
std::vector<uint8_t> encodeConnected(const std::string& userId, const std::string& region);
std::vector<uint8_t> encodeError(Op answered, int code, const std::string& message);
std::vector<uint8_t> encodeHandoff(const std::string& host, uint16_t port, const std::string& ticket);
std::vector<uint8_t> encodeJoined(const std::string& room, int myNumber, bool open, bool visible, int maxPlayers,
                                  const std::vector<PlayerInfo>& players);
std::vector<uint8_t> encodePlayerJoined(const PlayerInfo& player);
std::vector<uint8_t> encodePlayerLeft(int number);
std::vector<uint8_t> encodeEvent(int sender, int code, const uint8_t* content, size_t size);
std::vector<uint8_t> encodeLeft();

// Decoders for what each side receives. Anything but a complete, well-formed packet of a
// known operation with every field in range returns false: the caller drops it and counts
// it. A relay decodes only client operations, a client only relay operations. Event content
// is bounded (kMaxEventBytes) and, on the relay side, checked to be a well-formed table.
bool decodeClientPacket(const uint8_t* data, size_t size, Message& out);
bool decodeServerPacket(const uint8_t* data, size_t size, Message& out);

} // namespace net
