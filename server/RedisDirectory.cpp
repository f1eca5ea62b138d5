// The shared room directory on Redis: registration with expiry and atomic claims by script.
#include "RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <cstdio>

#include "Limits.h"
#include "RelayLog.h"

namespace relay {

namespace {

// Keeps rooms and tickets in Redis, so that several relay processes can match players into each
// other's rooms. A set per application, version and region lists room names; a hash holds each
// room, a sorted set its pending tickets by expiry, and a separate key leads from a ticket to its
// room. Steps that must not interleave run as Lua scripts, while the methods lock mutex_, build
// the arguments and go through command. connect comes first, and tick must keep running
// afterwards, because the room keys expire unless renewed. This prefix starts the name of each
// key.
const char* kPrefix = "pindol:";

// KEYS[1] the room set. ARGV: prefix, ticket, ticket ms, then the room to create when none
// has a place: name, app, ver, region, open, visible, max, host, port, relay id, room ttl ms.
// Returns {name, host, port, created}.
const char* kClaimScript = R"lua(
local p = ARGV[1]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local life = tonumber(ARGV[3])
for _, name in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local rk = p .. 'room:' .. name
  local r = redis.call('HMGET', rk, 'open', 'visible', 'max', 'members', 'host', 'port')
  if not r[1] then
    redis.call('SREM', KEYS[1], name)
  elseif r[1] == '1' and r[2] == '1' then
    local pk = p .. 'pending:' .. name
    redis.call('ZREMRANGEBYSCORE', pk, '-inf', now)
    local n = tonumber(r[4]) + redis.call('ZCARD', pk)
    if n < tonumber(r[3]) then
      redis.call('ZADD', pk, now + life, ARGV[2])
      redis.call('PEXPIRE', pk, life * 2)
      redis.call('SET', p .. 'ticket:' .. ARGV[2], name, 'PX', life)
      return {name, r[5], r[6], '0'}
    end
  end
end
local name = ARGV[4]
local rk = p .. 'room:' .. name
redis.call('HSET', rk, 'app', ARGV[5], 'ver', ARGV[6], 'region', ARGV[7], 'open', ARGV[8], 'visible', ARGV[9],
           'max', ARGV[10], 'members', 0, 'host', ARGV[11], 'port', ARGV[12], 'relay', ARGV[13])
redis.call('PEXPIRE', rk, tonumber(ARGV[14]))
redis.call('SADD', KEYS[1], name)
local pk = p .. 'pending:' .. name
redis.call('ZADD', pk, now + life, ARGV[2])
redis.call('PEXPIRE', pk, life * 2)
redis.call('SET', p .. 'ticket:' .. ARGV[2], name, 'PX', life)
return {name, ARGV[11], ARGV[12], '1'}
)lua";

// ARGV: prefix, ticket, my host, my port. Returns {name, app, ver, region, open, visible, max} or false.
const char* kRedeemScript = R"lua(
local p = ARGV[1]
local tk = p .. 'ticket:' .. ARGV[2]
local name = redis.call('GET', tk)
if not name then return false end
redis.call('DEL', tk)
redis.call('ZREM', p .. 'pending:' .. name, ARGV[2])
local rk = p .. 'room:' .. name
local r = redis.call('HMGET', rk, 'host', 'port', 'app', 'ver', 'region', 'open', 'visible', 'max')
if not r[1] or r[1] ~= ARGV[3] or r[2] ~= ARGV[4] then return false end
redis.call('HINCRBY', rk, 'members', 1)
return {name, r[3], r[4], r[5], r[6], r[7], r[8]}
)lua";

// ARGV: prefix, name, delta (-1 for a leave, 0 for a refresh), room ttl ms. Removes a room with no
// players and no live tickets; otherwise refreshes its expiry. Returns 1 when the room is gone.
const char* kSettleScript = R"lua(
local p = ARGV[1]
local rk = p .. 'room:' .. ARGV[2]
local r = redis.call('HMGET', rk, 'app', 'ver', 'region', 'members')
if not r[1] then return 1 end
local members = tonumber(r[4]) + tonumber(ARGV[3])
if members < 0 then members = 0 end
redis.call('HSET', rk, 'members', members)
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local pk = p .. 'pending:' .. ARGV[2]
redis.call('ZREMRANGEBYSCORE', pk, '-inf', now)
if members == 0 and redis.call('ZCARD', pk) == 0 then
  redis.call('DEL', rk, pk)
  redis.call('SREM', p .. 'rooms:' .. r[1] .. ':' .. r[2] .. ':' .. r[3], ARGV[2])
  return 1
end
redis.call('PEXPIRE', rk, tonumber(ARGV[4]))
return 0
)lua";

int capacity(const RoomSpec& s) {
    // Settles 0 to a real number before it reaches Redis: the claim script compares the count with
    // max, and against 0 a room would look full from the start.
    return s.maxPlayers > 0 && s.maxPlayers < net::kMaxRoomPlayers ? s.maxPlayers : net::kMaxRoomPlayers;
}

} // namespace

RedisDirectory::~RedisDirectory() {
    if (ctx_) {
        // Leave at once rather than by expiry: other relays stop matching into our rooms.
        std::vector<std::string> rooms(hosted_.begin(), hosted_.end());
        for (const auto& name : rooms) {
            if (redisReply* r = command({"HMGET", kPrefix + std::string("room:") + name, "app", "ver", "region"})) {
                // The claim script writes app, ver and region in one HSET, so the first being
                // present vouches for the others. They are needed because the set listing the room
                // is named after them.
                if (r->type == REDIS_REPLY_ARRAY && r->elements == 3 && r->element[0]->type == REDIS_REPLY_STRING) {
                    const std::string set = std::string(kPrefix) + "rooms:" + r->element[0]->str + ":" +
                                            r->element[1]->str + ":" + r->element[2]->str;
                    freeReplyObject(command({"SREM", set, name}));
                }
                freeReplyObject(r);
            }
            freeReplyObject(command({"DEL", kPrefix + std::string("room:") + name}));
        }
        freeReplyObject(command({"DEL", kPrefix + std::string("relay:") + id_}));
        redisFree(ctx_);
    }
}

bool RedisDirectory::reconnect() {
    if (ctx_) redisFree(ctx_);
    // One second, for connecting and again for each later read or write, which bounds how long a
    // stalled Redis holds up a caller under mutex_.
    timeval tv{1, 0};
    ctx_ = redisConnectWithTimeout(host_.c_str(), port_, tv);
    // hiredis reports a failed connection through err on a context that still has to be freed. The
    // null ctx_ tells command to connect afresh next time.
    if (!ctx_ || ctx_->err) {
        if (ctx_) redisFree(ctx_);
        ctx_ = nullptr;
        return false;
    }
    redisSetTimeout(ctx_, tv);
    return true;
}

// Scheme and path are optional: host:6380/0 gives port 6380, and the part from the slash on is
// dropped, so a database number has no effect. With no colon, port_ keeps the value it had.
bool RedisDirectory::connect(const std::string& url, std::string& error) {
    std::string rest = url;
    if (rest.rfind("redis://", 0) == 0) rest = rest.substr(8);
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) rest = rest.substr(0, slash);
    const size_t colon = rest.rfind(':');
    host_ = colon == std::string::npos ? rest : rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string p = rest.substr(colon + 1);
        // Five digits at most keep std::stoi within int; a value such as 70000 passes here and is
        // refused by the range check below.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) {
            error = "bad Redis URL " + url;
            return false;
        }
        port_ = std::stoi(p);
    }
    if (host_.empty() || port_ <= 0 || port_ > 65535) {
        error = "bad Redis URL " + url;
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!reconnect()) {
        error = "cannot reach Redis at " + host_ + ":" + std::to_string(port_);
        return false;
    }
    return true;
}

// Returns a reply the caller must free, or null when Redis cannot be reached or answers with an
// error. Callers hold mutex_, since one hiredis context cannot serve two threads at once.
// Arguments travel with their lengths, so spaces or quotes in a name cannot split the command.
redisReply* RedisDirectory::command(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first pass may find a connection that died since the last call; the second then
        // reconnects here. An error reply came over a working connection, so it is not tried
        // again.
        if (!ctx_ && !reconnect()) return nullptr;
        auto* r = static_cast<redisReply*>(redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data()));
        if (r) {
            if (r->type == REDIS_REPLY_ERROR) {
                RelayLog::always(std::string("redis: ") + r->str);
                freeReplyObject(r);
                return nullptr;
            }
            return r;
        }
        redisFree(ctx_); // the connection broke: try once more on a new one
        ctx_ = nullptr;
    }
    return nullptr;
}

void RedisDirectory::registerRelay(const Endpoint& front, const std::vector<Endpoint>&) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Remembered so that tick can renew the key before it expires; until then tick leaves the
    // relay key alone.
    front_ = front;
    freeReplyObject(command({"SET", kPrefix + std::string("relay:") + id_, front.host + ":" + std::to_string(front.port),
                             "PX", std::to_string(kRelayTtlMs)}));
}

bool RedisDirectory::claim(const RoomSpec& spec, const Endpoint& newHost, RoomOffer& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    char buf[32];
    // The script needs a name in case it must create a room. When it finds an existing one this
    // number goes unused, so gaps in the names are normal.
    std::snprintf(buf, sizeof buf, "%06llx", static_cast<unsigned long long>(nextRoom_++));
    const std::string name = id_ + "-" + buf;
    const std::string ticket = randomHex(32);
    // Application, version and region are part of the set's name, so the script meets only
    // matching rooms and does not compare these fields.
    const std::string set = std::string(kPrefix) + "rooms:" + spec.appId + ":" + spec.appVersion + ":" + spec.region;
    // Redis runs the script as one step, so two relays cannot both take a last place: with max 4,
    // two members and one pending ticket, one claim gets through and the next counts 4. The values
    // after the key must keep the order of the ARGV numbers in the script.
    redisReply* r = command({"EVAL", kClaimScript, "1", set, kPrefix, ticket, std::to_string(net::kTicketLifetimeMs),
                             name, spec.appId, spec.appVersion, spec.region, spec.open ? "1" : "0",
                             spec.visible ? "1" : "0", std::to_string(capacity(spec)), newHost.host,
                             std::to_string(newHost.port), id_, std::to_string(kRelayTtlMs)});
    bool ok = false;
    if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 4) {
        bool strings = true;
        // A missing field arrives as nil without text, so the types are checked before str is
        // read.
        for (size_t i = 0; i < 4; ++i) strings = strings && r->element[i]->type == REDIS_REPLY_STRING;
        if (strings) {
            out.room = r->element[0]->str;
            out.host.host = r->element[1]->str;
            out.host.port = static_cast<uint16_t>(std::atoi(r->element[2]->str));
            out.ticket = ticket;
            out.created = std::string(r->element[3]->str) == "1";
            // Only a room made by this call is noted for renewal; a matched one may belong to
            // another relay, which renews it itself.
            if (out.created) hosted_.insert(out.room);
            ok = out.host.port != 0;
        }
    }
    freeReplyObject(r);
    return ok;
}

bool RedisDirectory::redeem(const std::string& ticket, const Endpoint& me, RoomClaim& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The script deletes the ticket before comparing the host, so a try at the wrong host spends
    // it. Host and port are compared as text and must be written just as claim wrote them. A Lua
    // false arrives as nil and fails the array check.
    redisReply* r = command({"EVAL", kRedeemScript, "0", kPrefix, ticket, me.host, std::to_string(me.port)});
    bool ok = false;
    if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 7) {
        bool strings = true;
        for (size_t i = 0; i < 7; ++i) strings = strings && r->element[i]->type == REDIS_REPLY_STRING;
        if (strings) {
            out.room = r->element[0]->str;
            out.spec.appId = r->element[1]->str;
            out.spec.appVersion = r->element[2]->str;
            out.spec.region = r->element[3]->str;
            out.spec.open = std::string(r->element[4]->str) == "1";
            out.spec.visible = std::string(r->element[5]->str) == "1";
            out.spec.maxPlayers = std::atoi(r->element[6]->str);
            hosted_.insert(out.room);
            ok = true;
        }
    }
    freeReplyObject(r);
    return ok;
}

void RedisDirectory::setFlags(const std::string& room, bool open, bool visible) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a room that still exists: HSET on a vanished key would make a hash that never expires.
    freeReplyObject(command({"EVAL",
                             "if redis.call('EXISTS', KEYS[1]) == 1 then redis.call('HSET', KEYS[1], 'open', ARGV[1], "
                             "'visible', ARGV[2]) end return 0",
                             "1", kPrefix + std::string("room:") + room, open ? "1" : "0", visible ? "1" : "0"}));
}

void RedisDirectory::playerLeft(const std::string& room) {
    std::lock_guard<std::mutex> lock(mutex_);
    redisReply* r = command({"EVAL", kSettleScript, "0", kPrefix, room, "-1", std::to_string(kRelayTtlMs)});
    // A reply of 1 means the script removed the room or found it gone, so tick has nothing left to
    // renew.
    if (r && r->type == REDIS_REPLY_INTEGER && r->integer == 1) hosted_.erase(room);
    freeReplyObject(r);
}

// Renews the relay key and the hosted rooms. Once these calls stop, the keys run out after
// kRelayTtlMs, and the claim script clears a vanished room's name from the set when it next meets
// it. The delta of 0 also lets the settle script remove a room without players whose tickets have
// all expired.
void RedisDirectory::tick() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!front_.host.empty())
        freeReplyObject(command({"SET", kPrefix + std::string("relay:") + id_,
                                 front_.host + ":" + std::to_string(front_.port), "PX", std::to_string(kRelayTtlMs)}));
    for (auto it = hosted_.begin(); it != hosted_.end();) {
        redisReply* r = command({"EVAL", kSettleScript, "0", kPrefix, *it, "0", std::to_string(kRelayTtlMs)});
        const bool gone = r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
        freeReplyObject(r);
        // A failed command counts as not gone, so the room stays listed and is tried again at the
        // next tick.
        it = gone ? hosted_.erase(it) : std::next(it);
    }
}

} // namespace relay
