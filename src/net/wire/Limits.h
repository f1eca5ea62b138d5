// Bounds and defaults shared by the real-time client and the relay: one place for each number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace net {

// Where a game looks for the relay when no address is configured, and where pindol-relay
// listens by default: two games on one machine meet without any setting.
inline constexpr const char* kDefaultRelayHost = "127.0.0.1";
inline constexpr uint16_t kDefaultRelayPort = 5056;
inline constexpr const char* kDefaultRegions = "jp,eu,us";
// The application id a relay accepts when none is configured: the game's own (a GUID, the
// service's name for the game), so a relay started without options takes the game's players.
inline constexpr const char* kDefaultAppId = "5f1c2e7a-3b84-4d6e-9a0c-7e2b61d4f938";

// Version of the packet layout below; a relay refuses a client of another layout.
inline constexpr int kProtocolVersion = 1;

// ENet lanes: every reliable packet rides lane 0 (once, in order), every unreliable one lane 1.
inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kUnreliableChannel = 1;
inline constexpr size_t kChannelCount = 2;

// Sizes, in bytes unless said otherwise. Anything larger is refused on both sides.
inline constexpr size_t kMaxPacketBytes = 4096; // one ENet packet of ours
inline constexpr size_t kMaxEventBytes = 2048;  // an event's encoded table
inline constexpr size_t kMaxNameBytes = 64;     // user, room, region names, app id, version
inline constexpr size_t kMaxTableEntries = 256; // entries of one table, nested ones included
inline constexpr int kMaxTableDepth = 8;        // nesting of tables in one event
inline constexpr int kMaxRoomPlayers = 16;      // the most players a room ever holds
inline constexpr size_t kMaxTargets = kMaxRoomPlayers;
inline constexpr size_t kMaxRegions = 16;

// Times, in milliseconds.
inline constexpr uint32_t kConnectTimeoutMs = 3000; // ENet connection plus the hello answer
inline constexpr uint32_t kSilenceLimitMs = 3000;   // a peer not heard from this long is dropped
inline constexpr uint32_t kPingIntervalMs = 250;    // keep-alive when nothing else is sent
// A reliable message unacknowledged this long ends the link even while the peer is heard.
// Silence is judged by kSilenceLimitMs on both ends; this only bounds ENet's own resends, which
// back off by doubling, so on a lossy link one unlucky message can go unanswered for seconds.
inline constexpr uint32_t kUnackedLimitMs = 2 * kSilenceLimitMs;
inline constexpr uint32_t kTicketLifetimeMs = 2000; // a matched place waits this long for its player
// A client whose room host has not answered its hand-off in this long gives that place up and
// asks the front again (a room host whose relay died would otherwise hold it): ENet resends a
// lost connect after 500 ms, so one lost packet on a slow link still gets through. The front
// then lets that connection claim anew; the place given up still expires as an unused one.
inline constexpr uint32_t kRoomHostAnswerMs = 1400;

} // namespace net
