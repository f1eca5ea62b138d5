// The shared room directory on Redis: a local copy of this relay's rooms, written out and matched by a Redis thread.
#include "RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Limits.h"
#include "RelayLog.h"

namespace relay {

namespace {

// Keeps this relay's rooms and tickets in memory under one mutex and mirrors them to Redis, so
// that relays can place players in each other's rooms. Callers' threads change the local copy,
// mark rooms dirty or queue claims; a worker thread owns the command connection, sends heartbeats,
// runs the claims through one Lua script and writes dirty rooms through another. Answers return
// through per-lane queues that deliver() empties, while a second thread takes in places other
// relays gave away here. Lanes must be set before start(). While Redis is away, claims are met
// from local rooms and changes wait to be written.
const std::string kPrefix = "pindol:";

// KEYS[1] the set of rooms with a free place. ARGV: prefix, ticket, ticket ms, then the room to create when none
// has a place: name, app, ver, region, open, visible, max, host, port, then the claiming
// relay's id, room ttl ms, and the claimant (user id, unit separator, name).
// Returns {name, host, port, created, open, visible, max, hosting relay}. A place in another
// relay's room is posted to that relay's inbox: ticket, room, app, ver, region, open,
// visible, max, host, port, user id, name, separated by the unit separator.
const char* kClaimScript = R"lua(
local p = ARGV[1]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local life = tonumber(ARGV[3])
local alive = {}
for _, name in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local rk = p .. 'room:' .. name
  local r = redis.call('HMGET', rk, 'open', 'visible', 'max', 'members', 'host', 'port', 'relay')
  local live = false
  if r[1] and r[7] then
    if alive[r[7]] == nil then alive[r[7]] = redis.call('EXISTS', p .. 'relay:' .. r[7]) == 1 end
    live = alive[r[7]]
  end
  if not live then
    redis.call('SREM', KEYS[1], name)
    redis.call('DEL', rk, p .. 'pending:' .. name)
  elseif r[1] ~= '1' or r[2] ~= '1' then
    redis.call('SREM', KEYS[1], name)
  else
    local pk = p .. 'pending:' .. name
    redis.call('ZREMRANGEBYSCORE', pk, '-inf', now)
    local taken = tonumber(r[4]) + redis.call('ZCARD', pk)
    if taken < tonumber(r[3]) then
      redis.call('ZADD', pk, now + life, ARGV[2])
      redis.call('PEXPIRE', pk, life * 2)
      if taken + 1 >= tonumber(r[3]) then redis.call('SREM', KEYS[1], name) end
      if r[7] ~= ARGV[13] then
        local ik = p .. 'inbox:' .. r[7]
        local s = '\31'
        redis.call('RPUSH', ik, ARGV[2] .. s .. name .. s .. ARGV[5] .. s .. ARGV[6] .. s .. ARGV[7] .. s .. r[1] .. s ..
                   r[2] .. s .. r[3] .. s .. r[5] .. s .. r[6] .. s .. ARGV[15])
        redis.call('PEXPIRE', ik, life)
      end
      return {name, r[5], r[6], '0', r[1], r[2], r[3], r[7]}
    end
    redis.call('SREM', KEYS[1], name)
  end
end
local name = ARGV[4]
local rk = p .. 'room:' .. name
redis.call('HSET', rk, 'app', ARGV[5], 'ver', ARGV[6], 'region', ARGV[7], 'open', ARGV[8], 'visible', ARGV[9],
           'max', ARGV[10], 'members', 0, 'host', ARGV[11], 'port', ARGV[12], 'relay', ARGV[13])
redis.call('PEXPIRE', rk, tonumber(ARGV[14]))
if tonumber(ARGV[10]) > 1 and ARGV[8] == '1' and ARGV[9] == '1' then redis.call('SADD', KEYS[1], name) end
local pk = p .. 'pending:' .. name
redis.call('ZADD', pk, now + life, ARGV[2])
redis.call('PEXPIRE', pk, life * 2)
return {name, ARGV[11], ARGV[12], '1', ARGV[8], ARGV[9], ARGV[10], ARGV[13]}
)lua";

// Writes one of this relay's rooms as it is here. ARGV: prefix, name, exists (1/0), room ttl
// ms, app, ver, region, open, visible, max, members, host, port, relay id, the count of
// redeemed tickets, those tickets, then (ticket, ms left) for each ticket still waiting.
// A room that is gone here goes from Redis too, unless another relay's ticket still waits on
// it: then it only stops being offered, and lives on here when that ticket arrives.
const char* kWriteScript = R"lua(
local p = ARGV[1]
local name = ARGV[2]
local rk = p .. 'room:' .. name
local pk = p .. 'pending:' .. name
local set = p .. 'free:' .. ARGV[5] .. ':' .. ARGV[6] .. ':' .. ARGV[7]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local n = tonumber(ARGV[15])
for i = 1, n do redis.call('ZREM', pk, ARGV[15 + i]) end
for i = 16 + n, #ARGV - 1, 2 do redis.call('ZADD', pk, now + tonumber(ARGV[i + 1]), ARGV[i]) end
redis.call('ZREMRANGEBYSCORE', pk, '-inf', now)
local pending = redis.call('ZCARD', pk)
if ARGV[3] == '0' then
  redis.call('SREM', set, name)
  if pending > 0 then return 0 end
  redis.call('DEL', rk, pk)
  return 1
end
redis.call('HSET', rk, 'app', ARGV[5], 'ver', ARGV[6], 'region', ARGV[7], 'open', ARGV[8], 'visible', ARGV[9],
           'max', ARGV[10], 'members', ARGV[11], 'host', ARGV[12], 'port', ARGV[13], 'relay', ARGV[14])
redis.call('PEXPIRE', rk, tonumber(ARGV[4]))
if pending > 0 then redis.call('PEXPIRE', pk, tonumber(ARGV[4])) end
if ARGV[8] == '1' and ARGV[9] == '1' and tonumber(ARGV[11]) + pending < tonumber(ARGV[10]) then
  redis.call('SADD', set, name)
else
  redis.call('SREM', set, name)
end
return 0
)lua";

// The number of places a room really has: a maximum of zero, a negative one or one above the limit
// all become net::kMaxRoomPlayers. Local matching and both scripts use this value, so that they
// agree on when a room is full.
int capacity(const RoomSpec& s) {
    return s.maxPlayers > 0 && s.maxPlayers < net::kMaxRoomPlayers ? s.maxPlayers : net::kMaxRoomPlayers;
}

// Gives -1 for anything that is not a hex digit, which percentDecode() takes as a bad escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each %XX into one byte: in "a%2Fb" the digits give 2 * 16 + 15 = 47, which is '/'. A '+'
// stays a plus. On false, `out` holds whatever was decoded before the bad escape.
bool percentDecode(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must be there: "ab%4" has its '%' at 2 and a size of 4, so 2 + 2 >= 4
        // refuses it before reading past the end.
        if (i + 2 >= in.size()) return false;
        const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        // The loop's own ++i steps over the '%'; this steps over its two digits.
        i += 2;
    }
    return true;
}

// An empty string fails too. The length cap is what keeps the later atoi in range: five digits
// reach 99999 at most.
bool allDigits(const std::string& s, size_t maxLen) {
    return !s.empty() && s.size() <= maxLen && s.find_first_not_of("0123456789") == std::string::npos;
}

// Accepts a null reply and says no, so callers can test an array element without checking it
// first.
bool isString(const redisReply* r) { return r && r->type == REDIS_REPLY_STRING; }

// Copies by length rather than up to the first NUL, so binary content survives. The reply must be
// one that carries text, a string or an error.
std::string text(const redisReply* r) { return std::string(r->str, r->len); }

// The fields of `s` split at the unit separator, at most `count` of them (the last keeps the rest).
std::vector<std::string> splitFields(const std::string& s, size_t count) {
    // With a count of 2, "a", "b" and "c" joined by separators come out as "a" and "b<sep>c". The
    // inbox message puts the player's name last for this reason: a separator inside the name
    // cannot shift the other fields. An empty input gives one empty field.
    std::vector<std::string> out;
    size_t start = 0;
    while (out.size() + 1 < count) {
        const size_t sep = s.find('\x1f', start);
        if (sep == std::string::npos) break;
        out.push_back(s.substr(start, sep - start));
        start = sep + 1;
    }
    out.push_back(s.substr(start));
    return out;
}

} // namespace

// Takes the URL apart from the outside in: scheme, then credentials, then database, then port, and
// what is left is the host. Fields are filled along the way, so after a false return they may be
// partly set and must not be used.
bool RedisUrl::parse(const std::string& url, std::string& error) {
    const std::string shape = "a Redis URL is redis://[[USER]:PASSWORD@]HOST[:PORT][/DB]";
    std::string rest = url;
    // The scheme may be left out; a different one is refused rather than taken for part of the
    // host.
    if (rest.rfind("redis://", 0) == 0) rest = rest.substr(8);
    else if (rest.find("://") != std::string::npos) {
        error = "only redis:// URLs are supported; " + shape;
        return false;
    }
    // The password may hold '@' or '/': the address starts after the last '@'.
    const size_t at = rest.rfind('@');
    user.clear();
    password.clear();
    if (at != std::string::npos) {
        const std::string auth = rest.substr(0, at);
        rest = rest.substr(at + 1);
        // The first colon ends the user name, so a password may contain more of them: "me:a:b" is
        // user "me" with password "a:b". Without a colon the whole text is the password and the
        // user stays empty, which open() turns into the one-argument AUTH.
        const size_t colon = auth.find(':');
        std::string u = colon == std::string::npos ? std::string() : auth.substr(0, colon);
        std::string pw = colon == std::string::npos ? auth : auth.substr(colon + 1);
        // Decoding comes after the split, so an escaped colon in the user name is not mistaken for
        // the divider. An '@' with no password before it is an error, not a login without one.
        if (!percentDecode(u, user) || !percentDecode(pw, password) || password.empty()) {
            error = "the password in the Redis URL is empty or badly escaped; " + shape;
            return false;
        }
    }
    db = 0;
    // The credentials are already cut off here, so a '/' in the password cannot be read as the
    // start of the database number. "cache:6380/2" gives database 2 and leaves "cache:6380"; a
    // bare trailing slash keeps database 0.
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        const std::string d = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
        if (!d.empty()) {
            if (!allDigits(d, 5) || std::atoi(d.c_str()) > 65535) {
                error = "the database in the Redis URL must be a number; " + shape;
                return false;
            }
            db = std::atoi(d.c_str());
        }
    }
    port = 6379;
    const size_t colon = rest.rfind(':');
    host = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string p = rest.substr(colon + 1);
        // A colon with nothing after it fails here as well, since allDigits() wants at least one
        // digit. Leaving out the colon altogether keeps 6379.
        if (!allDigits(p, 5) || std::atoi(p.c_str()) < 1 || std::atoi(p.c_str()) > 65535) {
            error = "the port in the Redis URL must be 1 to 65535; " + shape;
            return false;
        }
        port = std::atoi(p.c_str());
    }
    if (host.empty() || host.find_first_of(" \t\r\n") != std::string::npos) {
        error = "the Redis URL has no host; " + shape;
        return false;
    }
    return true;
}

// The form used in log lines: it says that a password is set but never prints it.
std::string RedisUrl::display() const {
    return host + ":" + std::to_string(port) + "/" + std::to_string(db) +
           (password.empty() ? "" : " (with a password)");
}

// Starts with one lane, so that claims on lane 0 can be queued even if setLanes() is never called.
RedisDirectory::RedisDirectory(std::string relayId) : id_(std::move(relayId)) { setLanes(1); }

// Replaces all lanes and drops any answers still in them. lanes_ is read elsewhere without a lock,
// so this must not run once claims or the Redis threads are active. Zero is raised to one. Lanes
// are held by pointer because their mutex and atomic flag cannot be moved.
void RedisDirectory::setLanes(size_t lanes) {
    lanes_.clear();
    for (size_t i = 0; i < std::max<size_t>(lanes, 1); ++i) lanes_.push_back(std::make_unique<Lane>());
}

// Stops both threads first; after the joins nothing else touches ctx_ or rooms_, so the rest runs
// without the lock.
RedisDirectory::~RedisDirectory() {
    {
        // The flag changes under the mutex so that the worker cannot test it, miss the
        // notification and then sleep on until its next deadline.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (inbox_.joinable()) inbox_.join();
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
    // Without a host there is no Redis to tidy up, as when start() was never called.
    if (url_.host.empty()) return;
    // Leave at once rather than by expiry, so other relays stop matching into our rooms.
    redisContext* c = open(300);
    // When Redis cannot be reached this quickly the cleanup is skipped, and the relay key and room
    // records go by their time to live instead.
    if (!c) return;
    // Counts the replies owed: one for the relay key and two for each room. Three rooms make 1 + 3
    // * 2 = 7 replies to read. All commands are queued first and sent together, so many rooms do
    // not mean many round trips.
    int sent = 1;
    const std::string relayKey = kPrefix + "relay:" + id_;
    const char* delRelay[] = {"DEL", relayKey.c_str()};
    redisAppendCommandArgv(c, 2, delRelay, nullptr);
    for (const auto& [name, room] : rooms_) {
        const std::string set =
            kPrefix + "free:" + room.spec.appId + ":" + room.spec.appVersion + ":" + room.spec.region;
        const std::string rk = kPrefix + "room:" + name, pk = kPrefix + "pending:" + name;
        const char* srem[] = {"SREM", set.c_str(), name.c_str()};
        const char* del[] = {"DEL", rk.c_str(), pk.c_str()};
        redisAppendCommandArgv(c, 3, srem, nullptr);
        redisAppendCommandArgv(c, 3, del, nullptr);
        sent += 2;
    }
    for (int i = 0; i < sent; ++i) {
        void* reply = nullptr;
        // A broken connection ends the reading; the remaining replies will not come.
        if (redisGetReply(c, &reply) != REDIS_OK) break;
        freeReplyObject(reply);
    }
    redisFree(c);
}

// Until the room hosts are set, isMine() answers false for any address and messages in the inbox
// are dropped, so this belongs before start().
void RedisDirectory::registerRelay(const Endpoint& front, const std::vector<Endpoint>& roomHosts) {
    std::lock_guard<std::mutex> lock(mutex_);
    front_ = front;
    roomHosts_ = roomHosts;
}

// Returns false only for a bad URL. A Redis that does not answer within `waitMs` still gives true,
// with `reachable` false, and the worker goes on trying to connect.
bool RedisDirectory::start(const std::string& url, int waitMs, bool& reachable, std::string& error) {
    // Both threads read url_ without a lock, so it has to be complete before they are created and
    // stay unchanged afterwards.
    if (!url_.parse(url, error)) return false;
    running_ = true;
    worker_ = std::thread([this] { runWorker(); });
    inbox_ = std::thread([this] { runInbox(); });
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (!up_ && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    reachable = up_;
    if (!reachable)
        RelayLog::warn("redis: " + url_.display() +
                       " does not answer yet; serving this relay's own clients until it does");
    return true;
}

// ---- the local copy (callers hold mutex_) ----

std::string RedisDirectory::newRoomName() {
    char buf[32];
    // The counter is written in hex with at least six digits, so value 255 in a relay called "r1"
    // gives "r1-0000ff". The relay id in front keeps names from different relays apart as long as
    // their ids differ.
    std::snprintf(buf, sizeof buf, "%06llx", static_cast<unsigned long long>(nextRoom_++));
    return id_ + "-" + buf;
}

bool RedisDirectory::isMine(const Endpoint& host) const {
    for (const auto& h : roomHosts_)
        if (h == host) return true;
    return false;
}

// Notes that a room must be written to Redis. Several changes to one room before the next write
// collapse into one entry. The spec is kept because a removed room can no longer supply the
// application, version and region that name its free set.
void RedisDirectory::markDirty(const std::string& room, const RoomSpec& spec) {
    // Bounded by the rooms that changed; past this (a long outage with much churn) the
    // periodic refresh and the records' expiry put Redis right.
    if (dirty_.size() < 100000) dirty_[room] = spec;
    // While Redis is away this wakes nobody to any effect: the worker's wait ignores dirty_ until
    // it has a connection.
    wake_.notify_one();
}

// Reserves a place for a player who has yet to arrive. The room must already be in rooms_,
// otherwise the ticket is silently not recorded, so callers insert a new room first. It does not
// mark the room dirty; that is left to the caller.
void RedisDirectory::addTicket(const std::string& ticket, const std::string& room, const Claimant& who, int lifeMs) {
    auto r = rooms_.find(room);
    if (r == rooms_.end()) return;
    tickets_[ticket] = Ticket{room, who, Clock::now() + std::chrono::milliseconds(lifeMs)};
    ++r->second.tickets;
}

// Drops a room that has neither members nor waiting tickets. The iterator is invalid afterwards if
// the room went, so callers make this their last use of it.
void RedisDirectory::removeIfEmpty(std::map<std::string, Room>::iterator it) {
    if (it->second.members > 0 || it->second.tickets > 0) return;
    // Must come before the erase, which destroys the name and spec passed here.
    markDirty(it->first, it->second.spec);
    // Its last redeemed tickets still wait in Redis as places taken: the write removes them.
    if (!it->second.redeemed.empty() && gone_.size() < 100000) {
        auto& list = gone_[it->first];
        list.insert(list.end(), it->second.redeemed.begin(), it->second.redeemed.end());
    }
    rooms_.erase(it);
}

// Takes the first matching room in name order, or creates one on `newHost`, so it always finds a
// place. It looks at this relay's rooms alone and leaves Redis to the worker through markDirty().
bool RedisDirectory::claimLocal(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) {
    const std::string ticket = randomHex(32);
    for (auto& [name, room] : rooms_) {
        if (spec.listOnJoin) break; // a room of its own
        const RoomSpec& s = room.spec;
        if (!s.open || !s.visible || s.listOnJoin || s.appId != spec.appId || s.appVersion != spec.appVersion ||
            s.region != spec.region)
            continue;
        // Waiting tickets count as places taken, so a room cannot be promised to more players than
        // fit. With capacity 4, two members and one ticket make 3, and one more is let in; the
        // next claim sees 4 and moves on.
        if (room.members + room.tickets >= capacity(s)) continue;
        addTicket(ticket, name, who, net::kTicketLifetimeMs);
        markDirty(name, s);
        out = RoomOffer{name, ticket, room.host, false};
        return true;
    }
    const std::string name = newRoomName();
    RoomSpec s = spec;
    // Stores the effective maximum, so a request for 0 players becomes a room with the full limit.
    s.maxPlayers = capacity(spec);
    // The room goes in before its ticket, since addTicket() ignores rooms it does not know. It
    // starts with no members: the claimant counts as a ticket until redeem().
    rooms_[name] = Room{s, newHost, 0, 0, {}};
    addTicket(ticket, name, who, net::kTicketLifetimeMs);
    markDirty(name, s);
    out = RoomOffer{name, ticket, newHost, true};
    return true;
}

// ---- the Directory, on the callers' threads: never a Redis call ----

bool RedisDirectory::claim(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, RoomOffer& out) {
    if (draining_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return claimLocal(spec, who, newHost, out);
}

// Hands the claim to the Redis worker when it can, and otherwise settles it at once from the local
// rooms. `done` may therefore run inside this call, on the caller's thread, or later from
// deliver() on the given lane.
void RedisDirectory::claimAsync(const RoomSpec& spec, const Claimant& who, const Endpoint& newHost, size_t lane,
                                ClaimDone done) {
    RoomOffer offer;
    bool ok = false;
    if (draining_) return done(false, offer);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A room on probation is this relay's own until its player is in it: no Redis round trip.
        if (up_ && !spec.listOnJoin && lane < lanes_.size() && queued_.size() < kMaxQueuedClaims) {
            auto job = std::make_unique<ClaimJob>();
            job->spec = spec;
            job->who = who;
            job->newHost = newHost;
            // Moved away only on this path, which returns; the local path below still needs `done`
            // for its own call.
            job->done = std::move(done);
            job->lane = lane;
            queued_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
        ok = claimLocal(spec, who, newHost, offer);
    }
    if (!spec.listOnJoin) {
        std::lock_guard<std::mutex> lock(statsMutex_);
        ++stats_.localClaims;
    }
    // Called with no lock held, so the callback may call back into the directory.
    done(ok, offer);
}

// Passes a finished job from the worker to the thread that empties its lane. The worker calls this
// while holding mutex_, so the lock order is mutex_ first, then the lane's; code holding a lane's
// mutex must not ask for mutex_.
void RedisDirectory::answer(std::unique_ptr<ClaimJob> job) {
    Lane& lane = *lanes_[job->lane];
    std::lock_guard<std::mutex> lock(lane.mutex);
    lane.answered.push_back(std::move(job));
    // Set after the job is in the queue. The release pairs with the acquire in deliver().
    lane.ready.store(true, std::memory_order_release);
}

// Runs the callbacks of answered claims on the calling thread, which is how results get back to
// the lane that asked. It has to be called regularly, since nothing else completes a queued claim.
void RedisDirectory::deliver(size_t laneIndex) {
    if (laneIndex >= lanes_.size()) return;
    Lane& lane = *lanes_[laneIndex];
    // The usual case is that nothing waits, and this check then costs no lock.
    if (!lane.ready.load(std::memory_order_acquire)) return;
    std::deque<std::unique_ptr<ClaimJob>> answered;
    {
        std::lock_guard<std::mutex> lock(lane.mutex);
        answered.swap(lane.answered);
        // Cleared under the same lock as the swap. An answer pushed afterwards sets the flag
        // again, so it is found on the next call instead of being left behind.
        lane.ready.store(false, std::memory_order_relaxed);
    }
    for (auto& job : answered) {
        // Also covers claims whose script failed or gave an unusable reply. While draining they
        // are reported as failed, since no new places are given then.
        if (!job->ok && !draining_) {
            // Redis went away while the claim waited: a place among our own rooms instead.
            {
                std::lock_guard<std::mutex> lock(mutex_);
                job->ok = claimLocal(job->spec, job->who, job->newHost, job->offer);
            }
            std::lock_guard<std::mutex> lock(statsMutex_);
            ++stats_.localClaims;
        }
        job->done(job->ok, job->offer);
    }
}

void RedisDirectory::drain() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call changes nothing, so the rooms are marked once.
    if (draining_.exchange(true)) return;
    // Written out again as closed, so that no other relay's claim lands in them.
    for (const auto& [name, room] : rooms_) markDirty(name, room.spec);
}

// Turns a waiting ticket into a member. A ticket works once: it is removed before its expiry and
// host are checked, so one that is late or shown at the wrong endpoint is used up as well.
bool RedisDirectory::redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto t = tickets_.find(ticket);
    if (t == tickets_.end()) return false;
    // A copy, because the erase on the next line destroys the map entry.
    const Ticket held = t->second;
    tickets_.erase(t);
    auto r = rooms_.find(held.room);
    if (r == rooms_.end()) return false;
    Room& room = r->second;
    --room.tickets;
    // Remembered even when the redemption is refused below, so that the next write removes the
    // ticket from Redis's pending places. Otherwise a player who is in would count twice there, as
    // member and as ticket, until the ticket ran out.
    room.redeemed.push_back(ticket);
    if (held.expires <= Clock::now() || !(room.host == me)) {
        // removeIfEmpty() marks the room itself when it goes; this covers the room that stays and
        // now has a place free.
        markDirty(r->first, room.spec);
        removeIfEmpty(r);
        return false;
    }
    ++room.members;
    markDirty(r->first, room.spec);
    out = RoomClaim{r->first, room.spec, held.who};
    return true;
}

void RedisDirectory::setFlags(const std::string& room, bool open, bool visible) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto r = rooms_.find(room);
    if (r == rooms_.end()) return;
    r->second.spec.open = open;
    r->second.spec.visible = visible;
    r->second.spec.listOnJoin = false; // its player is in: matched like any other
    markDirty(room, r->second.spec);
}

void RedisDirectory::playerLeft(const std::string& room) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto r = rooms_.find(room);
    if (r == rooms_.end()) return;
    // Held at zero, so a surplus call cannot make the room look as if it had extra places.
    if (r->second.members > 0) --r->second.members;
    markDirty(room, r->second.spec);
    removeIfEmpty(r);
}

// Frees places whose players never came. Unlike redeem() it does not list the tickets as redeemed:
// Redis scores each pending ticket by its end time, and both scripts drop the ones that are past
// it.
void RedisDirectory::tick() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    for (auto t = tickets_.begin(); t != tickets_.end();) {
        if (t->second.expires > now) {
            ++t;
            continue;
        }
        // The room is looked up before the erase, which destroys the ticket holding its name.
        // removeIfEmpty() changes rooms_ and not tickets_, so `t` stays valid.
        auto r = rooms_.find(t->second.room);
        t = tickets_.erase(t);
        if (r != rooms_.end()) {
            --r->second.tickets;
            markDirty(r->first, r->second.spec);
            removeIfEmpty(r);
        }
    }
}

// The counters are copied under one lock so that they agree with each other; whether Redis is
// reachable is read separately from its atomic flag.
DirectoryStatus RedisDirectory::status() const {
    std::lock_guard<std::mutex> lock(statsMutex_);
    DirectoryStatus s = stats_;
    s.shared = true;
    s.reachable = up_;
    return s;
}

// ---- the Redis threads ----

void RedisDirectory::timed(double seconds, bool ok) {
    // This lock is separate from mutex_, so recording or reading statistics does not wait for room
    // bookkeeping.
    std::lock_guard<std::mutex> lock(statsMutex_);
    ++stats_.commands;
    if (!ok) ++stats_.errors;
    // The buckets are cumulative, as Prometheus histograms expect: a round trip of 3 ms adds one
    // to each bucket whose bound is 0.003 or more, not just to the narrowest.
    stats_.latencySeconds += seconds;
    for (int i = 0; i < DirectoryStatus::kBuckets; ++i)
        if (seconds <= DirectoryStatus::kBucketBounds[i]) ++stats_.latencyBuckets[i];
}

// Gives a connection that is logged in, on the right database and proven to answer, or null. The
// caller owns it and must free it. It changes no member, so the worker, the inbox thread and the
// destructor can each open their own.
redisContext* RedisDirectory::open(int timeoutMs) const {
    // Splits milliseconds into seconds and microseconds: 300 becomes 0 s and 300000 us, 2000
    // becomes 2 s and 0 us. The limit covers connecting and, through redisSetTimeout, each later
    // wait for a reply.
    const timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(url_.host.c_str(), url_.port, tv);
    if (!c || c->err) {
        if (c) redisFree(c);
        return nullptr;
    }
    redisSetTimeout(c, tv);
    // Frees the reply in either case, so callers must not touch it afterwards. A null reply,
    // meaning the connection failed, counts as a refusal but is not logged here.
    auto refused = [&](redisReply* r, const char* what) {
        const bool bad = !r || r->type == REDIS_REPLY_ERROR;
        // Redis's own refusal text names no password; ours never does either.
        if (bad && r) RelayLog::always(std::string("redis: ") + what + " refused: " + text(r));
        freeReplyObject(r);
        return bad;
    };
    if (!url_.password.empty()) {
        redisReply* r =
            url_.user.empty()
                ? static_cast<redisReply*>(redisCommand(c, "AUTH %b", url_.password.data(), url_.password.size()))
                : static_cast<redisReply*>(redisCommand(c, "AUTH %b %b", url_.user.data(), url_.user.size(),
                                                        url_.password.data(), url_.password.size()));
        if (refused(r, "AUTH")) {
            redisFree(c);
            return nullptr;
        }
    }
    // Being connected does not yet show that Redis will serve us. Database 0 is the default and
    // needs no SELECT, so a PING does the proving there; otherwise the SELECT reply does.
    if (url_.db != 0) {
        if (refused(static_cast<redisReply*>(redisCommand(c, "SELECT %d", url_.db)), "SELECT")) {
            redisFree(c);
            return nullptr;
        }
    } else if (refused(static_cast<redisReply*>(redisCommand(c, "PING")), "PING")) {
        redisFree(c);
        return nullptr;
    }
    return c;
}

// For the worker thread, the owner of ctx_. A null ctx_ makes its loop reconnect, and up_ turning
// false sends new claims to the local rooms. The exchange limits the warning to the moment the
// state changes.
void RedisDirectory::setDown() {
    if (ctx_) redisFree(ctx_);
    ctx_ = nullptr;
    if (up_.exchange(false))
        RelayLog::warn("redis: " + url_.display() +
                       " does not answer; matchmaking among this relay's own clients until it does");
}

// Renews the key that shows this relay is alive. The claim script treats rooms of a relay without
// this key as dead and deletes them, so beats must come more often than kRelayTtlMs.
bool RedisDirectory::heartbeat() {
    const std::string key = kPrefix + "relay:" + id_;
    std::string value, ttl = std::to_string(kRelayTtlMs);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        value = front_.host + ":" + std::to_string(front_.port);
    }
    const char* argv[] = {"SET", key.c_str(), value.c_str(), "PX", ttl.c_str()};
    const auto t0 = Clock::now();
    auto* r = static_cast<redisReply*>(redisCommandArgv(ctx_, 5, argv, nullptr));
    const bool ok = r && r->type != REDIS_REPLY_ERROR;
    timed(std::chrono::duration<double>(Clock::now() - t0).count(), ok);
    freeReplyObject(r);
    // No reply means the connection is lost. An error reply is counted as a failure, but the
    // connection still works and is kept.
    if (!r) setDown();
    return ok;
}

// Needs a live ctx_. Sends one claim script per job and reads the replies in the same order, which
// is what ties reply i to jobs[i] and tickets[i]. Each job is answered and the queue left empty
// even when the connection breaks midway.
void RedisDirectory::runClaims(std::deque<std::unique_ptr<ClaimJob>>& jobs) {
    // One pipeline for every claim waiting: one round trip however many there are.
    std::vector<std::string> tickets;
    for (auto& job : jobs) {
        // The script cannot invent a name, so each claim brings one for the room it may have to
        // create. If a place is found in an existing room the name goes unused and the numbering
        // has a gap.
        std::string name;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            name = newRoomName();
        }
        tickets.push_back(randomHex(32));
        const RoomSpec& s = job->spec;
        // Application, version and region are part of the key, so the script sees just the rooms
        // that match on all three.
        const std::string set = kPrefix + "free:" + s.appId + ":" + s.appVersion + ":" + s.region;
        const std::vector<std::string> args{"EVAL",
                                            kClaimScript,
                                            "1",
                                            set,
                                            kPrefix,
                                            tickets.back(),
                                            std::to_string(net::kTicketLifetimeMs),
                                            name,
                                            s.appId,
                                            s.appVersion,
                                            s.region,
                                            s.open ? "1" : "0",
                                            s.visible ? "1" : "0",
                                            std::to_string(capacity(s)),
                                            job->newHost.host,
                                            std::to_string(job->newHost.port),
                                            id_,
                                            std::to_string(kRoomTtlMs),
                                            job->who.userId + '\x1f' + job->who.name};
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        // The command is copied into the output buffer here, so the pointers into `args` need not
        // outlive this turn of the loop.
        redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    const auto t0 = Clock::now();
    bool broken = false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        ClaimJob& job = *jobs[i];
        void* reply = nullptr;
        // After the first failure no more replies are read. The remaining jobs pass through with
        // ok false, and deliver() looks for a local place for them.
        if (!broken && redisGetReply(ctx_, &reply) != REDIS_OK) broken = true;
        auto* r = broken ? nullptr : static_cast<redisReply*>(reply);
        // The script returns exactly eight strings. Anything else, an error included, is a failed
        // claim, and checking this first makes the indexing below valid.
        bool ok = r && r->type == REDIS_REPLY_ARRAY && r->elements == 8;
        for (size_t e = 0; ok && e < 8; ++e) ok = isString(r->element[e]);
        if (r && r->type == REDIS_REPLY_ERROR) RelayLog::warn("redis: claim failed: " + text(r));
        if (ok) {
            RoomOffer& o = job.offer;
            o.room = text(r->element[0]);
            o.host.host = text(r->element[1]);
            o.host.port = static_cast<uint16_t>(std::atoi(r->element[2]->str));
            o.ticket = tickets[i];
            o.created = text(r->element[3]) == "1";
            // Port 0 cannot be connected to, so such an offer is treated as failed.
            ok = o.host.port != 0;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // When `ok` is false the reply may be null, and the short circuit keeps it from being
        // read. A place in another relay's room needs nothing here: the script has already posted
        // the ticket to that relay's inbox.
        if (ok && text(r->element[7]) == id_) {
            // Our own room: the ticket is redeemed here, from the local copy.
            const RoomOffer& o = job.offer;
            // Missing when the script has just created the room, or when it emptied here while
            // Redis still offered it. The flags and size come from the reply, since an existing
            // room may differ from what this claim asked for.
            if (!rooms_.count(o.room)) {
                RoomSpec spec = job.spec;
                spec.open = text(r->element[4]) == "1";
                spec.visible = text(r->element[5]) == "1";
                spec.maxPlayers = std::atoi(r->element[6]->str);
                rooms_[o.room] = Room{spec, o.host, 0, 0, {}};
            }
            // No markDirty() is needed: the script recorded this ticket as pending in Redis before
            // it replied.
            addTicket(o.ticket, o.room, job.who, net::kTicketLifetimeMs);
        }
        freeReplyObject(r);
        job.ok = ok;
        // Answered as each reply comes rather than after the whole batch.
        answer(std::move(jobs[i]));
    }
    // The whole pipeline is timed as one command.
    timed(std::chrono::duration<double>(Clock::now() - t0).count(), !broken);
    jobs.clear();
    if (broken) setDown();
}

// Writes up to 512 changed rooms in one pipeline. All data is copied out under the lock and sent
// after it is released, so callers' threads do not wait on the network. Returns false when the
// connection broke.
bool RedisDirectory::writeDirty() {
    struct Write {
        std::string name;
        RoomSpec spec;
        // Kept apart from `args` so that these tickets can be handed back if the write fails.
        std::vector<std::string> redeemed;
        std::vector<std::string> args;
    };
    std::vector<Write> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        // Tickets still waiting, by room, so that places taken while Redis was away count there too.
        std::map<std::string, std::vector<std::pair<std::string, long>>> waiting;
        if (!dirty_.empty())
            for (const auto& [ticket, t] : tickets_)
                if (dirty_.count(t.room))
                    waiting[t.room].emplace_back(
                        ticket, std::chrono::duration_cast<std::chrono::milliseconds>(t.expires - now).count());
        // What exceeds the batch stays in dirty_, and the worker's wait then returns at once for
        // the next round.
        while (!dirty_.empty() && batch.size() < 512) {
            auto d = dirty_.begin();
            Write w{d->first, d->second, {}, {}};
            auto r = rooms_.find(d->first);
            const bool exists = r != rooms_.end();
            if (exists) {
                // The current spec wins over the one noted when the room was marked; that one
                // serves for rooms that no longer exist here.
                w.spec = r->second.spec;
                w.redeemed.swap(r->second.redeemed);
            }
            // A room can have been removed and then revived under the same name, so tickets left
            // from its earlier life are added to those of the current one.
            auto g = gone_.find(w.name);
            if (g != gone_.end()) {
                w.redeemed.insert(w.redeemed.end(), g->second.begin(), g->second.end());
                gone_.erase(g);
            }
            const RoomSpec& s = w.spec;
            // Written as closed, so never in the free set: a room waiting for its player on
            // probation, and every room of a relay that is stopping.
            const bool offered = s.open && !s.listOnJoin && !draining_;
            w.args = {"EVAL",
                      kWriteScript,
                      "0",
                      kPrefix,
                      w.name,
                      exists ? "1" : "0",
                      std::to_string(kRoomTtlMs),
                      s.appId,
                      s.appVersion,
                      s.region,
                      offered ? "1" : "0",
                      s.visible ? "1" : "0",
                      std::to_string(capacity(s)),
                      std::to_string(exists ? r->second.members : 0),
                      exists ? r->second.host.host : std::string(),
                      std::to_string(exists ? r->second.host.port : 0),
                      id_,
                      std::to_string(w.redeemed.size())};
            w.args.insert(w.args.end(), w.redeemed.begin(), w.redeemed.end());
            for (const auto& [ticket, ms] : waiting[w.name]) {
                // A ticket that has run out but has not been swept by tick() yet takes up no place
                // in Redis.
                if (ms <= 0) continue;
                w.args.push_back(ticket);
                w.args.push_back(std::to_string(ms));
            }
            batch.push_back(std::move(w));
            dirty_.erase(d);
        }
    }
    if (batch.empty()) return true;
    const auto t0 = Clock::now();
    for (const auto& w : batch) {
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const auto& a : w.args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    bool broken = false, ok = true;
    for (size_t i = 0; i < batch.size() && !broken; ++i) {
        void* reply = nullptr;
        if (redisGetReply(ctx_, &reply) != REDIS_OK) {
            broken = true;
            break;
        }
        auto* r = static_cast<redisReply*>(reply);
        // An error reply concerns this one room, and the reading goes on. The write is not
        // repeated at once; the periodic refresh marks every room still held here.
        if (r->type == REDIS_REPLY_ERROR) {
            ok = false;
            RelayLog::always("redis: room write failed: " + text(r));
        }
        freeReplyObject(r);
    }
    timed(std::chrono::duration<double>(Clock::now() - t0).count(), ok && !broken);
    if (broken) {
        // Nothing is known to have landed: write it all again once Redis answers.
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& w : batch) {
            // Writing a room a second time does no harm if the first attempt did land, because the
            // script sets values outright and removing an absent ticket does nothing.
            dirty_[w.name] = w.spec;
            auto r = rooms_.find(w.name);
            // The redeemed tickets go back to the room if it still exists, and otherwise to gone_,
            // where the next write picks them up.
            auto& back = r != rooms_.end() ? r->second.redeemed : gone_[w.name];
            back.insert(back.end(), w.redeemed.begin(), w.redeemed.end());
        }
        setDown();
    }
    return !broken;
}

// The worker's loop: wait, connect if needed, heartbeat, refresh, claims, then room writes. Each
// step checks ctx_ again because the one before may have lost the connection.
void RedisDirectory::runWorker() {
    auto nextConnect = Clock::now(), nextBeat = nextConnect, nextRefresh = nextConnect;
    // Takes mutex_ itself, so it must be called without it.
    const auto markAll = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [name, room] : rooms_) markDirty(name, room.spec);
    };
    while (running_) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // While Redis is away, dirty rooms are left out of the wake condition, since they
            // cannot be written and would make the loop spin. Queued claims still wake it, so that
            // they are sent back for local matching without waiting for the next connection
            // attempt.
            const auto until = ctx_ ? std::min(nextBeat, nextRefresh) : nextConnect;
            wake_.wait_until(lock, until, [&] { return !running_ || !queued_.empty() || (ctx_ && !dirty_.empty()); });
        }
        if (!running_) break;
        auto now = Clock::now();
        if (!ctx_ && now >= nextConnect) {
            ctx_ = open(kCommandTimeoutMs);
            if (ctx_) {
                up_ = true;
                RelayLog::always("redis: " + url_.display() + " answers; this relay's rooms join the shared directory");
                markAll();
                // Due at once, so the relay key exists before this pass runs claims or writes
                // rooms. Without it the claim script would take our own rooms for those of a dead
                // relay and delete them.
                nextBeat = now;
                nextRefresh = now + std::chrono::milliseconds(kRoomRefreshMs);
            } else {
                nextConnect = now + std::chrono::milliseconds(500);
            }
        }
        if (ctx_ && now >= nextBeat) {
            heartbeat();
            nextBeat = now + std::chrono::milliseconds(kHeartbeatMs);
        }
        if (ctx_ && now >= nextRefresh) {
            // Repeats every room, which renews its time to live in Redis and repairs records that
            // were lost or never written.
            markAll();
            nextRefresh = now + std::chrono::milliseconds(kRoomRefreshMs);
        }
        std::deque<std::unique_ptr<ClaimJob>> jobs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Taken in one swap, so that callers can go on queueing while these claims are on the
            // wire.
            jobs.swap(queued_);
        }
        if (ctx_ && !jobs.empty()) runClaims(jobs);
        // runClaims() empties the list, so anything left means there was no connection to use.
        if (!jobs.empty()) {
            // Redis is away: the front answers these among our own rooms.
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& job : jobs) answer(std::move(job));
        }
        if (ctx_) writeDirty();
        // `now` was read before connecting, which can itself take time. An attempt begun at 0 ms
        // that fails after 1000 ms would have its next try set for 500 ms, already past; this
        // moves it to 1500 ms. It also gives a pause after a connection lost during this pass.
        if (!ctx_ && nextConnect < Clock::now()) nextConnect = Clock::now() + std::chrono::milliseconds(500);
    }
}

// Takes in a place that another relay's claim gave away in one of our rooms, so that redeem()
// knows the ticket when the player arrives. A message that does not have twelve fields and a
// numeric port is dropped.
void RedisDirectory::onInbox(const std::string& message) {
    // ticket, room, app, ver, region, open, visible, max, host, port, user id, name
    const std::vector<std::string> f = splitFields(message, 12);
    if (f.size() != 12 || !allDigits(f[9], 5)) return;
    const Endpoint host{f[8], static_cast<uint16_t>(std::atoi(f[9].c_str()))};
    std::lock_guard<std::mutex> lock(mutex_);
    // Only rooms this relay hosts; a record naming another host is not ours to honour.
    if (!isMine(host)) return;
    // Without the room addTicket() would ignore the ticket and the player would be turned away.
    if (!rooms_.count(f[1])) {
        // The room emptied here just as another relay gave a place in it: it lives on.
        const RoomSpec spec{f[2], f[3], f[4], f[5] == "1", f[6] == "1", std::atoi(f[7].c_str())};
        rooms_[f[1]] = Room{spec, host, 0, 0, {}};
    }
    // The message has the user id before the name, while Claimant is filled name first. The
    // ticket's lifetime here runs from its arrival. Redis already counts it as pending, so the
    // room need not be marked dirty.
    addTicket(f[0], f[1], Claimant{f[11], f[10]}, net::kTicketLifetimeMs);
}

// Uses a connection of its own because BLPOP blocks it while waiting, which would hold up claims
// and heartbeats on the worker's.
void RedisDirectory::runInbox() {
    const std::string key = kPrefix + "inbox:" + id_;
    redisContext* c = nullptr;
    while (running_) {
        // The 2000 ms reply limit is longer than the one second BLPOP waits, so an idle inbox ends
        // in an empty reply and not in a timeout that would cost the connection.
        if (!c && !(c = open(2000))) {
            // Half a second between attempts, in steps of 100 ms so that a stop is noticed
            // quickly.
            for (int i = 0; i < 5 && running_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // Waits at most a second for a place, so that stopping is never held up for long.
        const char* argv[] = {"BLPOP", key.c_str(), "1"};
        auto* r = static_cast<redisReply*>(redisCommandArgv(c, 3, argv, nullptr));
        // No reply means this connection can no longer be used, so the next turn opens a new one.
        if (!r) {
            redisFree(c);
            c = nullptr;
            continue;
        }
        // BLPOP returns the key and then the value. The empty reply after an idle second fails
        // this test and is just freed.
        if (r->type == REDIS_REPLY_ARRAY && r->elements == 2 && isString(r->element[1])) onInbox(text(r->element[1]));
        freeReplyObject(r);
    }
    if (c) redisFree(c);
}

} // namespace relay
