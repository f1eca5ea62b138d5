// The shared room directory: relays on several machines meet through one Redis server.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Directory.h"

struct redisContext;
struct redisReply;

namespace relay {

// Keys, all under "pindol:":
//   relay:ID          this relay's front address, expiring unless refreshed (kRelayTtlMs)
//   rooms:APP:VER:REG the names of the rooms of one application, version and region
//   room:NAME         a hash: app, ver, region, open, visible, max, members, host, port, relay;
//                     it expires with its relay (refreshed by the relay that hosts it)
//   pending:NAME      unredeemed tickets of the room, scored by their expiry time
//   ticket:T          the room a ticket leads to, expiring with the ticket
// Claims run as one server-side script, so two relays never give away the same place.
// One connection, behind a lock: calls come from the front and from every room host.
class RedisDirectory : public Directory {
public:
    explicit RedisDirectory(std::string relayId) : id_(std::move(relayId)) {}
    ~RedisDirectory() override;

    // "redis://HOST:PORT" (or "HOST:PORT"); false with a message when unreachable.
    bool connect(const std::string& url, std::string& error);
    // The addresses this relay answers on; its rooms are hosted on `roomHosts`.
    void registerRelay(const Endpoint& front, const std::vector<Endpoint>& roomHosts);

    bool claim(const RoomSpec& spec, const Endpoint& newHost, RoomOffer& out) override;
    bool redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) override;
    void setFlags(const std::string& room, bool open, bool visible) override;
    void playerLeft(const std::string& room) override;
    void tick() override;
    const char* kind() const override { return "redis"; }

    static constexpr int kRelayTtlMs = 5000;

private:
    // Runs a command; reconnects once when the connection broke. Null on failure; the caller frees the reply.
    redisReply* command(const std::vector<std::string>& args);
    bool reconnect();

    std::mutex mutex_;
    redisContext* ctx_ = nullptr;
    std::string host_;
    int port_ = 6379;
    std::string id_;
    Endpoint front_;
    std::set<std::string> hosted_; // rooms created here, refreshed by tick()
    uint64_t nextRoom_ = 1;
};

} // namespace relay
