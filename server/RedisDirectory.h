// The shared room directory: relays on several machines meet through one Redis server.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Directory.h"

struct redisContext;

namespace relay {

// A Redis server address as an operator writes it: redis://[[USER]:PASSWORD@]HOST[:PORT][/DB].
struct RedisUrl {
    std::string host;
    int port = 6379;
    std::string user, password; // percent-decoded; never to be logged
    int db = 0;
    // False with a message that never repeats the URL (it may hold the password).
    bool parse(const std::string& url, std::string& error);
    // HOST:PORT/DB, for log lines.
    std::string display() const;
};

// Keys, all under "pindol:":
//   relay:ID          this relay's front address; expires kRelayTtlMs after its last heartbeat
//   free:APP:VER:REG  the rooms of one application, version and region that have a free place,
//                     as last written (a claim scans only these, and drops any it finds full)
//   room:NAME         a hash: app, ver, region, open, visible, max, members, host, port, relay;
//                     expires kRoomTtlMs after the hosting relay last refreshed it
//   pending:NAME      unredeemed tickets of the room, scored by their expiry time
//   inbox:ID          places other relays claimed in this relay's rooms, for its room hosts
// Claims run as one server-side script, so two relays never give away the same place, and
// the script skips (and clears) rooms whose relay missed its heartbeat.
//
// Redis is never called on the caller's thread. Each relay keeps its own rooms, their
// players and their tickets here in memory: redeem, leave and flag changes update that copy
// and mark the room for the Redis thread to write out. A claim goes to the Redis thread
// through a bounded queue and is answered from deliver(); while Redis is unreachable (or the
// queue is full) it is answered at once among this relay's own rooms. When Redis answers
// again the relay writes all its rooms back and is matched with the others once more.
class RedisDirectory : public Directory {
public:
    explicit RedisDirectory(std::string relayId);
    ~RedisDirectory() override;

    // The addresses this relay answers on: its front and its room hosts. Before start().
    void registerRelay(const Endpoint& front, const std::vector<Endpoint>& roomHosts);
    // Parses the URL and starts the Redis threads. False only for a malformed URL: a server
    // that does not answer yet is joined when it does (`reachable` says whether it answered
    // within `waitMs`).
    bool start(const std::string& url, int waitMs, bool& reachable, std::string& error);

    // Never waits: a place among this relay's own rooms.
    bool claim(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) override;
    void claimAsync(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, size_t lane,
                    ClaimDone done) override;
    void setLanes(size_t lanes) override;
    void deliver(size_t lane) override;
    void drain() override;
    bool redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) override;
    void setFlags(const std::string& room, bool open, bool visible) override;
    void playerLeft(const std::string& room) override;
    void tick() override;
    const char* kind() const override { return "redis"; }
    DirectoryStatus status() const override;

    static constexpr int kRelayTtlMs = 600;       // a relay silent this long is taken for dead
    static constexpr int kHeartbeatMs = 150;      // how often a relay says it lives
    static constexpr int kRoomTtlMs = 10000;      // a dead relay's room records go after this
    static constexpr int kRoomRefreshMs = 3000;   // how often the room records are refreshed
    static constexpr int kCommandTimeoutMs = 500; // a Redis answer slower than this counts as down
    static constexpr size_t kMaxQueuedClaims = 1024;

private:
    using Clock = std::chrono::steady_clock;
    struct Ticket {
        std::string room;
        Claimant who;
        Clock::time_point expires;
    };
    struct Room {
        RoomSpec spec;
        Endpoint host;
        int members = 0;
        int tickets = 0;                   // unredeemed tickets in tickets_
        std::vector<std::string> redeemed; // tickets taken since the last write to Redis
    };
    struct ClaimJob {
        RoomSpec spec;
        Claimant who;
        Endpoint newHost;
        ClaimDone done;
        size_t lane = 0;
        bool ok = false;
        RoomOffer offer;
    };

    // Local state; callers hold mutex_.
    std::string newRoomName();
    bool claimLocal(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out);
    void addTicket(const std::string& ticket, const std::string& room, const Claimant& who, int lifeMs);
    void markDirty(const std::string& room, const RoomSpec& spec);
    void removeIfEmpty(std::map<std::string, Room>::iterator it);
    bool isMine(const Endpoint& host) const;

    // The Redis thread.
    void runWorker();
    void runInbox();
    redisContext* open(int timeoutMs) const;
    bool heartbeat();
    void runClaims(std::deque<std::unique_ptr<ClaimJob>>& jobs); // answers and empties `jobs`
    bool writeDirty();
    void onInbox(const std::string& message);
    void timed(double seconds, bool ok);
    void setDown();

    const std::string id_;
    RedisUrl url_;
    Endpoint front_;
    std::vector<Endpoint> roomHosts_;

    mutable std::mutex mutex_;
    uint64_t nextRoom_ = 1;
    std::map<std::string, Room> rooms_;
    std::unordered_map<std::string, Ticket> tickets_;
    std::map<std::string, RoomSpec> dirty_;                // rooms to write out, with their spec (they may be gone)
    std::map<std::string, std::vector<std::string>> gone_; // redeemed tickets of rooms gone before their write
    std::deque<std::unique_ptr<ClaimJob>> queued_;
    std::condition_variable wake_;
    // Answered claims, one list per front thread so that each answer runs where it was asked.
    // The flag lets a front's loop turn see there is nothing for it without taking a lock.
    struct Lane {
        std::mutex mutex;
        std::deque<std::unique_ptr<ClaimJob>> answered;
        std::atomic<bool> ready{false};
    };
    std::vector<std::unique_ptr<Lane>> lanes_; // sized by setLanes before any claim, then fixed
    void answer(std::unique_ptr<ClaimJob> job);
    std::atomic<bool> draining_{false};

    std::atomic<bool> running_{false}, up_{false};
    redisContext* ctx_ = nullptr; // the Redis thread's only
    std::thread worker_, inbox_;

    mutable std::mutex statsMutex_;
    DirectoryStatus stats_;
};

} // namespace relay
