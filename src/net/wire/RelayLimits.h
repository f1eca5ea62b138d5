// Every bound and timing of pindol-relay's own: service loops, peer slots, handshakes, per-address limits, claims, drain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Limits.h"

namespace relay {

// Service loops, in milliseconds: the longest wait of one loop turn, and how often the
// silence and deadline checks run.
inline constexpr uint32_t kFrontWaitMs = 5;
// The front serves its sockets in turns this far apart (the longest a request waits for one).
inline constexpr uint32_t kFrontTurnMs = 2;
// At most this many more passes of ENet's (256 datagrams each) in one turn while more wait.
inline constexpr int kFrontPassesPerTurn = 64;
inline constexpr uint32_t kRoomHostWaitMs = 2;
inline constexpr uint32_t kHousekeepingMs = 100;
inline constexpr uint32_t kDirectoryTickMs = 500;
// The WebSocket front wakes on either side's sockets; this often it also gives ENet its own
// timing (resends, pings) and checks its sessions.
inline constexpr uint32_t kWebSocketTickMs = 5;

// Peer slots of one ENet port (ENet holds 4095 at most), and the full packets that may wait
// for one peer before ENet refuses more.
inline constexpr size_t kDefaultMaxPeers = 4000;
inline constexpr size_t kFrontWaitingPackets = 16;
inline constexpr size_t kRoomHostWaitingPackets = 64;
// Kernel buffer of each relay socket, each way, in bytes.
inline constexpr size_t kSocketBufferBytes = 4 * 1024 * 1024;

// A client that sends this many malformed packets is sending garbage and is dropped.
inline constexpr int kFrontMalformedLimit = 4;
inline constexpr int kRoomHostMalformedLimit = 8;

// What one room-host connection may send: ten times what a fight sends (60 state events a
// second and a few reliable ones).
inline constexpr double kRoomPacketsPerSecond = 600, kRoomBurstPackets = 600;
inline constexpr double kRoomBytesPerSecond = 128 * 1024, kRoomBurstBytes = 128 * 1024;

// What one front connection may send: a handful of requests, never a stream.
inline constexpr double kFrontPacketsPerSecond = 60, kFrontBurstPackets = 60;
inline constexpr double kFrontBytesPerSecond = 32 * 1024, kFrontBurstBytes = 32 * 1024;

// Handshakes. A connection costs a slot only once its address answered a proof; a proof is
// good for one to two cookie periods, so an unanswered handshake is forgotten within 2 s.
inline constexpr uint32_t kCookiePeriodMs = 1000;
// Times a handshake answer is sent again when the client's acknowledgement of it was lost.
inline constexpr int kProofResends = 3;
// A front connection that has not said hello and chosen its region by then is dropped.
inline constexpr uint32_t kHelloDeadlineMs = 2000;
// A room-host connection that has not joined a room by then is dropped.
inline constexpr uint32_t kRoomJoinDeadlineMs = 2000;

// Per source address (every port of it together). Players behind one NAT share an address,
// so the connection bound is well above one household's; 0 in the options means unbounded.
inline constexpr int kDefaultConnectionsPerAddress = 64;
inline constexpr double kHandshakesPerAddressPerSecond = 50, kHandshakeBurstPerAddress = 100;
inline constexpr double kClaimsPerAddressPerSecond = 4, kClaimBurstPerAddress = 8;
// Addresses remembered for rate limits; past this the longest idle ones are forgotten.
inline constexpr size_t kMaxTrackedAddresses = 65536;
inline constexpr uint32_t kAddressIdleMs = 30000;

// Claims. A matched place waits net::kTicketLifetimeMs for its player; an address whose
// place went unused is on probation this long: its claims get a room of their own, listed
// for others only once its player is in it.
inline constexpr uint32_t kProbationMs = 30000;

// The WebSocket front (browsers). Its per-address handshake and claim rates are the ENet
// ports' (above); the rest is its own.
// A connection whose HTTP upgrade, or whose closing handshake, has not finished by then goes.
inline constexpr uint32_t kWebSocketHandshakeMs = 3000;
// Bytes of the upgrade request's headers.
inline constexpr size_t kWebSocketHeaderBytes = 8 * 1024;
// Largest frame taken: one wire message and the byte that marks an unreliable one; a bigger
// frame ends its connection.
inline constexpr size_t kWebSocketFrameBytes = net::kMaxPacketBytes + 1;
// Connections one browser address may hold, handshaking ones too (every tab and hand-off).
inline constexpr size_t kWebSocketConnectionsPerAddress = 16;
// A connection silent this long (keep-alives included) is dropped, as an ENet peer is.
inline constexpr uint32_t kWebSocketSilenceMs = net::kSilenceLimitMs;
// Messages held from a browser while its ENet side still connects; more is a flood.
inline constexpr size_t kWebSocketEarlyMessages = 16;
// What one browser may send, above a room host's own limit so that the room host decides.
inline constexpr double kWebSocketPacketsPerSecond = 1200, kWebSocketBurstPackets = 1200;
inline constexpr double kWebSocketBytesPerSecond = 256 * 1024, kWebSocketBurstBytes = 256 * 1024;
// Unsent bytes to one browser: past the first, unreliable messages wait (the newest kept); past
// the second, the browser is not reading and is dropped. Its kernel send buffer is kept small so
// that what it does not read is held, and bounded, here.
inline constexpr size_t kWebSocketBackedUpBytes = 32 * 1024;
inline constexpr size_t kWebSocketUnreadBytes = 256 * 1024;
inline constexpr size_t kWebSocketSocketBufferBytes = 64 * 1024;
// Hand-off tickets remembered (room host by ticket), and for how long.
inline constexpr uint32_t kWebSocketTicketMs = 120000;
inline constexpr size_t kWebSocketMaxTickets = 200000;
// Browser addresses remembered for the rate limits; past this they are forgotten together.
inline constexpr size_t kWebSocketTrackedAddresses = 100000;

// Stopping: how long running rooms may go on after SIGTERM, unless configured.
inline constexpr int kDefaultDrainSeconds = 60;

} // namespace relay
