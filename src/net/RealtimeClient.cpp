// The real-time client: connections to the relay's front and to the room host.
#include "RealtimeClient.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>

namespace net {

// Callbacks wait here until service() delivers them, so that no callback ever runs from
// inside another call of the client.
struct RealtimeClient::Pending {
    // Calls run in the order they were queued. Each closure owns copies of its arguments, because
    // the room may have changed or gone by the time it runs.
    std::deque<std::function<void()>> calls;
};

namespace {

// Two retries mean a match asks the front for a room at most three times.
constexpr int kMaxHandoffRetries = 2;

} // namespace

// An empty string is accepted and leaves the options as they are. They are written only after
// every check has passed, so a refused string changes nothing either.
bool parseServerAddress(const std::string& hostPort, ConnectOptions& options) {
    if (hostPort.empty()) return true;
    const size_t colon = hostPort.rfind(':');
    // The colon and port together may take six characters, so the port has one to five digits and
    // the sum below cannot overflow. In "relay:5055" the colon is at 5 and the length is 10, which
    // gives 5 and passes.
    if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size() || hostPort.size() - colon > 6)
        return false;
    const std::string host = hostPort.substr(0, colon), port = hostPort.substr(colon + 1);
    if (host.size() > 253) return false;
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    unsigned long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value < 1 || value > 65535) return false;
    options.serverHost = host;
    options.serverPort = static_cast<uint16_t>(value);
    return true;
}

// The pointer leads into players_, so it must not be kept across a join or a leave, which can move
// or remove the entries.
const Player* MutableRoom::getPlayer(int number) const {
    for (const Player& p : players_)
        if (p.number == number) return &p;
    return nullptr;
}

// The local value changes at once, while the relay hears of it only if sendRoomFlags() finds the
// client in a room. Both flags travel together in one message.
void MutableRoom::setIsOpen(bool open) {
    open_ = open;
    if (client_) client_->sendRoomFlags();
}

void MutableRoom::setIsVisible(bool visible) {
    visible_ = visible;
    if (client_) client_->sendRoomFlags();
}

RealtimeClient::RealtimeClient(RealtimeListener& listener, std::string appId, std::string appVersion)
    : listener_(listener), appId_(std::move(appId)), appVersion_(std::move(appVersion)),
      pending_(std::make_unique<Pending>()) {}

RealtimeClient::~RealtimeClient() { closeAll(); }

uint32_t RealtimeClient::now() const {
    using namespace std::chrono;
    // Cut to 32 bits, the time wraps after about 49.7 days. Times taken from here must be compared
    // through passed(), never with a plain less-than.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The signed difference keeps the order right across the wrap. With a deadline of 10, a now of
// 4294967290 gives -16, not yet passed, and a now of 12 gives 2, passed. This holds for gaps under
// about 24.8 days.
static bool passed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

void RealtimeClient::closeAll() {
    // Dropped without a goodbye: the relay notices the silence. Used on errors and at
    // destruction; disconnect() says goodbye first.
    transport_.reset();
    // Queued callbacks are left in place, so results pushed before or after this call still reach
    // the listener. The transport is gone afterwards, which is why service() tests transport_
    // again after each step that may end up here.
    abandoned_.clear();
    master_ = roomHost_ = 0;
    masterUp_ = roomUp_ = false;
    room_ = MutableRoom();
    state_ = State::Disconnected;
}

bool RealtimeClient::connect(const ConnectOptions& options) {
    if (state_ != State::Disconnected) return false;
    if (!isValidToken(appId_) || !isValidToken(appVersion_) || !isValidUserName(options.userName) ||
        (!options.userId.empty() && !isValidToken(options.userId))) {
        // Bad input is reported twice, by the false return and by a callback at the next
        // service().
        pending_->calls.push_back([this] { listener_.connectionErrorReturn(kErrBadRequest); });
        return false;
    }
    transport_ = Transport::createDefault();
    // A link of 0 means the connect could not even start. The call still returns true, since the
    // outcome comes through the callback.
    if (!transport_ || !(master_ = transport_->connect(options.serverHost, options.serverPort))) {
        closeAll();
        pending_->calls.push_back([this] { listener_.connectionErrorReturn(kErrConnection); });
        return true;
    }
    // Kept because the hello goes out only once the link is up, and because the user name may be
    // needed again when a room is joined.
    options_ = options;
    state_ = State::Connecting;
    // This deadline covers both the link coming up and the region list arriving.
    deadline_ = now() + kConnectTimeoutMs;
    return true;
}

bool RealtimeClient::selectRegion(const std::string& region) {
    if (state_ != State::ChoosingRegion || !isValidToken(region)) return false;
    send(master_, encodeSelectRegion(region), true);
    state_ = State::SelectingRegion;
    deadline_ = now() + kConnectTimeoutMs;
    return true;
}

bool RealtimeClient::opJoinRandomOrCreateRoom(const RoomOptions& options) {
    if (state_ != State::Connected || options.maxPlayers < 0 || options.maxPlayers > kMaxRoomPlayers) return false;
    send(master_, encodeJoinRandomOrCreate(options.isOpen, options.isVisible, options.maxPlayers), true);
    state_ = State::Matching;
    // The wait for the front's handoff gets twice the usual time; connectRoomHost() then replaces
    // the deadline with a single timeout for the room host. The options are kept so that
    // askAgain() can repeat the same request.
    deadline_ = now() + 2 * kConnectTimeoutMs;
    matchOptions_ = options;
    handoffRetries_ = 0;
    return true;
}

bool RealtimeClient::opRaiseEvent(bool reliable, const Table& content, uint8_t eventCode,
                                  const RaiseEventOptions& options) {
    // Being in the room is not enough: the link to the room host must be up too. Nothing is sent
    // when a check fails, and the caller learns it only from the return value.
    if (state_ != State::InRoom || !roomUp_ || options.channel != 0 || options.targetPlayers.size() > kMaxTargets)
        return false;
    for (int t : options.targetPlayers)
        if (t < 1 || t > 255) return false;
    const std::vector<uint8_t> bytes = content.encode();
    if (bytes.size() > kMaxEventBytes) return false;
    // This is the one send whose reliability the caller chooses; all the client's other messages
    // go out reliably.
    send(roomHost_, encodeRaiseEvent(eventCode, options.receiverGroup, options.targetPlayers, bytes), reliable);
    return true;
}

bool RealtimeClient::opLeaveRoom() {
    if (state_ != State::InRoom) return false;
    send(roomHost_, encodeLeaveRoom(), true);
    // The room data stays until the room host answers or the deadline passes. Meanwhile players
    // leaving are still reported, but custom events are dropped.
    state_ = State::Leaving;
    deadline_ = now() + kConnectTimeoutMs;
    return true;
}

bool RealtimeClient::disconnect() {
    if (state_ == State::Disconnected || state_ == State::Disconnecting) return false;
    // Without a live front there is no goodbye to wait for, so everything is dropped at once and
    // the callback is queued here.
    if (!masterUp_) {
        closeAll();
        pending_->calls.push_back([this] { listener_.disconnectReturn(); });
        return true;
    }
    if (roomHost_) {
        transport_->close(roomHost_);
        roomHost_ = 0;
        roomUp_ = false;
    }
    transport_->close(master_);
    state_ = State::Disconnecting;
    // The front has one second to confirm the close. Either its Closed event or this deadline
    // makes service() queue disconnectReturn.
    deadline_ = now() + 1000;
    return true;
}

void RealtimeClient::sendRoomFlags() {
    if (state_ == State::InRoom && roomUp_) send(roomHost_, encodeSetRoomFlags(room_.open_, room_.visible_), true);
}

void RealtimeClient::send(LinkId link, const std::vector<uint8_t>& bytes, bool reliable) {
    if (link && transport_) transport_->send(link, bytes.data(), bytes.size(), reliable);
}

int RealtimeClient::refusal(uint32_t reason, int otherwise) {
    // Only the refusals a relay gives when it closes a link; anything else is a broken link.
    return reason == kErrFull || reason == kErrUnavailable ? static_cast<int>(reason) : otherwise;
}

// The listener gets connectionErrorReturn alone, with no disconnectReturn after it. The client is
// back in Disconnected, so connect() may be called again.
void RealtimeClient::failConnection(int code) {
    closeAll();
    pending_->calls.push_back([this, code] { listener_.connectionErrorReturn(code); });
}

bool RealtimeClient::inRoomWithHost() const {
    return (state_ == State::InRoom || state_ == State::Leaving) && roomUp_ && roomHost_;
}

// The state is left untouched, so a match in progress goes on without the front. The cost comes on
// leaving: when the room host confirms, a missing front ends the whole connection. The reset
// raises no event, so service() will not see this link close.
void RealtimeClient::loseMaster() {
    if (master_) transport_->reset(master_);
    master_ = 0;
    masterUp_ = false;
}

void RealtimeClient::dropRoomHost() {
    if (roomHost_) {
        // A connected room host is told goodbye; one still in its handshake is simply reset.
        // Clearing roomHost_ makes later events of that link match nothing in service().
        if (roomUp_) transport_->close(roomHost_);
        else transport_->reset(roomHost_);
    }
    roomHost_ = 0;
    roomUp_ = false;
    room_ = MutableRoom();
}

bool RealtimeClient::askAgain() {
    // False means no other room will be asked for, and the caller must settle the match itself. On
    // true the state stays Matching and the next handoff is awaited.
    if (!masterUp_ || handoffRetries_ >= kMaxHandoffRetries) return false;
    ++handoffRetries_;
    forgetClosedAbandoned();
    if (roomHost_ && !roomUp_) {
        // Still connecting: left to finish or time out on its own. Reset now, its slot would
        // be reused by the next connection, which the old handshake's late answer would break.
        if (abandoned_.size() >= 2) {
            // At most two abandoned connections are kept, so they cannot fill up the transport's
            // few links. The oldest goes first.
            transport_->reset(abandoned_.front());
            abandoned_.erase(abandoned_.begin());
        }
        abandoned_.push_back(roomHost_);
        // Cleared before dropRoomHost(), which would otherwise reset the very connection that was
        // just set aside.
        roomHost_ = 0;
    }
    dropRoomHost();
    send(master_, encodeJoinRandomOrCreate(matchOptions_.isOpen, matchOptions_.isVisible, matchOptions_.maxPlayers),
         true);
    return true;
}

void RealtimeClient::forgetClosedAbandoned() {
    // A connection whose connect timed out without an event is no longer ours to watch.
    abandoned_.erase(
        std::remove_if(abandoned_.begin(), abandoned_.end(), [this](LinkId link) { return !transport_->isOpen(link); }),
        abandoned_.end());
}

void RealtimeClient::connectRoomHost(const std::string& host, uint16_t port, const std::string& ticket) {
    forgetClosedAbandoned();
    // If the connect cannot start, only the match fails. The front link is still good, so the
    // state returns to Connected and another match may be asked for.
    if (!(roomHost_ = transport_->connect(host, port))) {
        state_ = State::Connected;
        pending_->calls.push_back(
            [this] { listener_.joinRandomOrCreateRoomReturn(0, kErrConnection, "the room host cannot be reached"); });
        return;
    }
    ticket_ = ticket;
    deadline_ = now() + kConnectTimeoutMs;
    // Two clocks run from here. This one limits the wait for the link to come up before another
    // room is tried, while deadline_ limits the whole join.
    handoffDeadline_ = now() + net::kRoomHostAnswerMs;
}

void RealtimeClient::onMasterMessage(const Message& m) {
    // Each answer counts only in the state that asked for it, so late or repeated messages fall
    // away without effect.
    switch (m.op) {
    case Op::Regions:
        if (state_ != State::Connecting) return;
        state_ = State::ChoosingRegion;
        pending_->calls.push_back([this, regions = m.regions] { listener_.onAvailableRegions(regions); });
        return;
    case Op::Connected:
        if (state_ != State::SelectingRegion) return;
        userId_ = m.userId;
        region_ = m.region;
        state_ = State::Connected;
        pending_->calls.push_back([this, region = m.region] { listener_.connectReturn(kOk, "", region); });
        return;
    case Op::Handoff:
        // A second handoff is ignored while a room host is being tried. askAgain() clears
        // roomHost_, which lets the next one in.
        if (state_ != State::Matching || roomHost_) return;
        connectRoomHost(m.host, m.port, m.ticket);
        return;
    case Op::Error:
        if (m.answeredOp == int(Op::Hello) || m.answeredOp == int(Op::SelectRegion)) {
            if (state_ != State::Connecting && state_ != State::SelectingRegion) return;
            // A refused connection closes itself: connectReturn, then disconnectReturn.
            const int code = m.errorCode ? m.errorCode : kErrBadRequest;
            // The message came over the front, so that link is up and disconnect() only starts the
            // closing. Its disconnectReturn is queued by a later event or deadline, after the
            // connectReturn queued here.
            disconnect();
            pending_->calls.push_back([this, code, msg = m.message] { listener_.connectReturn(code, msg, ""); });
        } else if (m.answeredOp == int(Op::JoinRandomOrCreate) && state_ == State::Matching) {
            state_ = State::Connected;
            const int code = m.errorCode ? m.errorCode : kErrNoRoom;
            pending_->calls.push_back(
                [this, code, msg = m.message] { listener_.joinRandomOrCreateRoomReturn(0, code, msg); });
        }
        return;
    default: return; // room traffic on the front connection: not ours to trust
    }
}

void RealtimeClient::onRoomMessage(const Message& m) {
    // Called while a closure is being built, so the listener gets the player numbers as they were
    // at that moment, even if others join or leave before delivery.
    auto numbers = [this] {
        std::vector<int> n;
        for (const Player& p : room_.players_) n.push_back(p.number);
        return n;
    };
    switch (m.op) {
    case Op::Joined: {
        if (state_ != State::Matching) return;
        room_ = MutableRoom();
        room_.client_ = this;
        room_.name_ = m.room;
        room_.localNumber_ = m.number;
        room_.open_ = m.open;
        room_.visible_ = m.visible;
        room_.maxPlayers_ = m.maxPlayers;
        for (const PlayerInfo& p : m.players) room_.players_.push_back(Player{p.number, p.name, p.userId});
        // The list from the room host may lack the local player. Adding it here is what makes
        // dereferencing getPlayer(me) below valid.
        if (!room_.getPlayer(m.number)) room_.players_.push_back(Player{m.number, options_.userName, userId_});
        std::sort(room_.players_.begin(), room_.players_.end(),
                  [](const Player& a, const Player& b) { return a.number < b.number; });
        state_ = State::InRoom;
        const int me = m.number;
        // The order matters to the listener: first the result of the join, then the local player's
        // own join event.
        pending_->calls.push_back([this, me] { listener_.joinRandomOrCreateRoomReturn(me, kOk, ""); });
        pending_->calls.push_back(
            [this, me, all = numbers(), self = *room_.getPlayer(me)] { listener_.joinRoomEventAction(me, all, self); });
        return;
    }
    case Op::PlayerJoined: {
        // A player number already in the room is ignored, so a repeated message neither doubles
        // the entry nor the callback.
        if (state_ != State::InRoom || m.players.empty() || room_.getPlayer(m.number)) return;
        const PlayerInfo& p = m.players.front();
        room_.players_.push_back(Player{p.number, p.name, p.userId});
        std::sort(room_.players_.begin(), room_.players_.end(),
                  [](const Player& a, const Player& b) { return a.number < b.number; });
        pending_->calls.push_back([this, nr = p.number, all = numbers(), player = Player{p.number, p.name, p.userId}] {
            listener_.joinRoomEventAction(nr, all, player);
        });
        return;
    }
    case Op::PlayerLeft: {
        if (state_ != State::InRoom && state_ != State::Leaving) return;
        auto& ps = room_.players_;
        const auto it = std::find_if(ps.begin(), ps.end(), [&](const Player& p) { return p.number == m.number; });
        // The local player's departure is not reported this way; Op::Left settles it with
        // leaveRoomReturn.
        if (it == ps.end() || m.number == room_.localNumber_) return;
        ps.erase(it);
        pending_->calls.push_back([this, nr = m.number] { listener_.leaveRoomEventAction(nr); });
        return;
    }
    case Op::Event: {
        if (state_ != State::InRoom) return;
        // The closure owns the decoded table, since the packet's bytes are gone by the time the
        // callback runs.
        Table content;
        Table::decode(m.content, content); // a broken table arrives empty
        pending_->calls.push_back([this, nr = m.number, code = static_cast<uint8_t>(m.code),
                                   content = std::move(content)] { listener_.customEventAction(nr, code, content); });
        return;
    }
    case Op::Left:
        if (state_ != State::Leaving) return;
        // The link is closed from this side and forgotten, so its Closed event later does not
        // count as a lost room host.
        dropRoomHost();
        state_ = State::Connected;
        pending_->calls.push_back([this] { listener_.leaveRoomReturn(kOk, ""); });
        if (!masterUp_) {
            // The front went away during the room: out of it, there is nothing left to talk to.
            closeAll();
            pending_->calls.push_back([this] { listener_.disconnectReturn(); });
        }
        return;
    case Op::Error:
        if (m.answeredOp == int(Op::RoomJoin) && state_ == State::Matching) {
            const int code = m.errorCode ? m.errorCode : kErrTicket;
            // A place the room host cannot honour (it filled, or the news of it has not reached
            // that relay yet): the matchmaker is asked for another.
            if ((code == kErrTicket || code == kErrFull) && askAgain()) return;
            // Reached for other refusals or when askAgain() gives up. With two retries, the first
            // and second full rooms each lead to a new request, and the third is reported to the
            // listener.
            dropRoomHost();
            state_ = State::Connected;
            pending_->calls.push_back(
                [this, code, msg = m.message] { listener_.joinRandomOrCreateRoomReturn(0, code, msg); });
        }
        return;
    default: return;
    }
}

void RealtimeClient::onPacket(bool fromRoomHost, const uint8_t* data, size_t size) {
    Message m;
    if (!decodeServerPacket(data, size, m)) return; // a broken packet is dropped, never trusted
    if (fromRoomHost) onRoomMessage(m);
    else onMasterMessage(m);
}

void RealtimeClient::deliver() {
    // Callbacks may queue more callbacks (a disconnect from inside one): deliver those too.
    while (!pending_->calls.empty()) {
        // The call leaves the queue before it runs. A callback may then queue more, or even call
        // service() again, without this one running twice.
        std::function<void()> call = std::move(pending_->calls.front());
        pending_->calls.pop_front();
        call();
    }
}

void RealtimeClient::flush() {
    // Lets messages go out at once instead of waiting for the next service().
    if (transport_) transport_->flush();
}

void RealtimeClient::service() {
    TransportEvent ev;
    // A bounded number of events per call, so a flood of packets cannot hold the frame.
    for (int budget = 512; transport_ && budget > 0 && transport_->poll(ev); --budget) {
        // Link 0 means none, so it must not match. Events of links already dropped match neither
        // side and pass through without effect.
        const bool fromRoom = ev.link == roomHost_ && roomHost_ != 0;
        const bool fromMaster = ev.link == master_ && master_ != 0;
        const auto given = std::find(abandoned_.begin(), abandoned_.end(), ev.link);
        if (given != abandoned_.end()) {
            // A room host given up on: say goodbye if it answers at last, forget it once gone.
            if (ev.type == TransportEvent::Type::Connected) transport_->close(ev.link);
            if (ev.type == TransportEvent::Type::Closed) abandoned_.erase(given);
            continue;
        }
        switch (ev.type) {
        case TransportEvent::Type::Connected:
            if (fromMaster) {
                masterUp_ = true;
                // The hello is the first message on a fresh front link, and the region list is the
                // answer waited for.
                send(master_, encodeHello(appId_, appVersion_, options_.userName, options_.userId), true);
            } else if (fromRoom) {
                roomUp_ = true;
                // The ticket from the handoff is what the room host checks; its answer is either
                // Joined or an error to RoomJoin.
                send(roomHost_, encodeRoomJoin(ticket_, appId_, appVersion_), true);
            }
            break;
        case TransportEvent::Type::Received:
            if (fromMaster || fromRoom) onPacket(fromRoom, ev.data, ev.size);
            break;
        case TransportEvent::Type::Closed:
            if (fromMaster) {
                if (state_ == State::Disconnecting) {
                    master_ = 0;
                    closeAll();
                    pending_->calls.push_back([this] { listener_.disconnectReturn(); });
                } else if (inRoomWithHost()) {
                    // The peer is already gone, so the handle is cleared first and loseMaster()
                    // has nothing to reset. The room carries on.
                    master_ = 0;
                    loseMaster();
                } else {
                    // Outside a working room the front is everything, so its loss ends the
                    // connection. A refusal reason from the relay is passed on; any other reason
                    // becomes kErrConnection.
                    failConnection(refusal(ev.reason, kErrConnection));
                }
            } else if (fromRoom) {
                roomHost_ = 0;
                roomUp_ = false;
                // During matching only the match fails and the front stays usable. Once in the
                // room, or while leaving it, losing the room host ends the whole connection.
                if (state_ == State::Matching) {
                    state_ = State::Connected;
                    const int code = refusal(ev.reason, kErrConnection);
                    pending_->calls.push_back([this, code] {
                        listener_.joinRandomOrCreateRoomReturn(
                            0, code, code == kErrConnection ? "the room host closed" : "the room host refused");
                    });
                } else if (state_ == State::InRoom || state_ == State::Leaving) {
                    failConnection(kErrConnection);
                }
            }
            break;
        }
    }
    const uint32_t t = now();
    if (transport_) {
        auto silent = [&](LinkId link) { return link && transport_->silentMs(link) > kSilenceLimitMs; };
        switch (state_) {
        case State::Connecting:
        case State::SelectingRegion:
            // ChoosingRegion has no deadline of its own, as it waits for the caller to pick a
            // region; only the silence check below covers it.
            if (passed(t, deadline_)) failConnection(kErrTimeout);
            break;
        case State::Matching:
            // A room host whose link is slow to come up is swapped for another. If askAgain()
            // refuses, the wait simply goes on until deadline_.
            if (roomHost_ && !roomUp_ && passed(t, handoffDeadline_) && !passed(t, deadline_) && askAgain()) break;
            if (passed(t, deadline_)) {
                dropRoomHost();
                state_ = State::Connected;
                pending_->calls.push_back(
                    [this] { listener_.joinRandomOrCreateRoomReturn(0, kErrTimeout, "no answer from the relay"); });
            }
            break;
        case State::Leaving:
            if (passed(t, deadline_)) {
                dropRoomHost();
                state_ = State::Connected;
                // A leave that gets no answer also ends the front connection, unlike a confirmed
                // one, which returns to Connected.
                disconnect();
                pending_->calls.push_back(
                    [this] { listener_.leaveRoomReturn(kErrTimeout, "no answer from the room host"); });
            }
            break;
        case State::Disconnecting:
            if (passed(t, deadline_)) {
                // An unanswered goodbye ends just like an answered one as far as the listener can
                // tell.
                closeAll();
                pending_->calls.push_back([this] { listener_.disconnectReturn(); });
            }
            break;
        default: break;
        }
        // Both ends ping every kPingIntervalMs when idle: a longer silence is a lost relay.
        // The front only matters again after the room, so while the room host is heard a
        // silent front is let go rather than ending the match.
        if (transport_ && state_ != State::Disconnecting && state_ != State::Connecting) {
            // Only links that have come up are measured; one still connecting is under a deadline
            // instead. The room host is tested first, so when both are silent the connection fails
            // rather than just letting the front go.
            if (roomUp_ && silent(roomHost_)) failConnection(kErrConnection);
            else if (masterUp_ && silent(master_)) {
                if (inRoomWithHost()) loseMaster();
                else failConnection(kErrConnection);
            }
        }
        // Sends what this call queued now rather than a frame later. The test is repeated because
        // a failure above may have removed the transport.
        if (transport_) transport_->flush();
    }
    // Delivery comes last, when the state is settled, so a callback may call the client freely. It
    // also runs without a transport, which is how a failed connect() gets reported.
    deliver();
}

} // namespace net
