// The two-player link: closing the full room, the name handshake, the start to both, and reading the peer's events.
#include "battle/NetworkLogicPvP.h"

#include "base/Log.h"
#include "text/Utf8.h"

namespace {

// A name longer than this is cut: it only has to fit the name label.
constexpr size_t kMaxEnemyNameBytes = 64;

} // namespace

// Pairs two players on top of the base link. Once a second player is in the room it is closed to
// others, and the player numbers settle the roles: player 1 sends a name, player 2 answers with
// one, and player 1 then sends the start to both. From then on the peer's events are sorted into a
// queue of commands and a queue of fighter states. A player who came third leaves, and the link
// starts again from the beginning.
NetworkLogicPvP::NetworkLogicPvP(const std::string& name) : myName_(name) {}

void NetworkLogicPvP::joinRoomEventAction(int playerNumber, const std::vector<int>& playerNumbers,
                                          const net::Player& player) {
    net::MutableRoom& room = client_.getCurrentlyJoinedRoom();
    if (room.getPlayerCount() < 2 || roomFull_) return;
    roomFull_ = true;
    room.setIsOpen(false);
    room.setIsVisible(false);
    myNumber_ = room.getLocalPlayerNumber();
    if (myNumber_ >= 3) {
        // A third player got in before the room closed: start over in another room.
        eng::logInfo("online: room " + room.getName() + " was full; looking for another");
        restartMatchmaking();
        return;
    }
    enemyNumber_ = myNumber_ == 1 ? 2 : 1;
    if (myNumber_ == 1) sendName(kEventName1);
}

void NetworkLogicPvP::leaveRoomEventAction(int playerNumber) {
    // Only the opponent matters; before the room filled there is none yet.
    if (roomFull_ && playerNumber == enemyNumber_) commands_.push(kNoticePeerGone);
}

void NetworkLogicPvP::restartMatchmaking() {
    retry_ = true;
    roomFull_ = false;
    myNumber_ = enemyNumber_ = 0;
    enemyName_ = "NoName";
    setLastInput(INPUT_EXIT);
}

void NetworkLogicPvP::customEventAction(int playerNumber, uint8_t eventCode, const net::Table& content) {
    // Ignores a third player who is still in the room on the way out.
    if (playerNumber > 2) return;
    recvEvent(eventCode, content);
}

void NetworkLogicPvP::drop(const char* what) {
    // Once per link, that is once per match: a flood of bad reports must not flood the log.
    if (dropped_++ == 0) eng::logWarn(std::string("online: dropped a ") + what + " outside what a fighter can do");
}

void NetworkLogicPvP::recvEvent(int code, const net::Table& content) {
    switch (code) {
    case kEventName1:
        if (myNumber_ != 2) return;
        recvName(content);
        sendName(kEventName2);
        break;
    case kEventName2:
        if (myNumber_ != 1) return;
        recvName(content);
        sendStart();
        break;
    case kEventStart:
    case kEventLeave: commands_.push(code); break;
    case kEventPunch:
    case kEventKick:
    case kEventState: {
        // An attack rides on its state: a report that is dropped takes its attack with it.
        const FighterB2Data d = readState(content);
        if (!limits_.admits(d)) {
            drop("fighter state");
            return;
        }
        if (code != kEventState) commands_.push(code);
        states_.push(d);
        break;
    }
    case kEventRoundOver: {
        RoundOverData r;
        r.hp[0] = content.getInt(1);
        r.hp[1] = content.getInt(2);
        for (int32_t hp : r.hp)
            if (hp < 0 || hp > limits_.maxHP) {
                drop("round end");
                return;
            }
        commands_.push(code);
        roundOvers_.push(r);
        break;
    }
    default: break;
    }
}

net::Table NetworkLogicPvP::writeState(const FighterB2Data& d) {
    net::Table table;
    table.set(1, net::Value(d.x));
    table.set(2, net::Value(d.y));
    table.set(3, net::Value(d.angle));
    table.set(4, net::Value(d.vx));
    table.set(5, net::Value(d.vy));
    table.set(6, net::Value(d.angularVelocity));
    table.set(7, net::Value(d.hp));
    // Added after the first seven: a game that does not know them ignores them.
    if (d.hasHit) {
        table.set(8, net::Value(d.hitX));
        table.set(9, net::Value(d.hitY));
    }
    return table;
}

FighterB2Data NetworkLogicPvP::readState(const net::Table& content) {
    FighterB2Data d;
    d.x = content.getFloat(1);
    d.y = content.getFloat(2);
    d.angle = content.getFloat(3);
    d.vx = content.getFloat(4);
    d.vy = content.getFloat(5);
    d.angularVelocity = content.getFloat(6);
    d.hp = content.getInt(7);
    d.hasHit = content.has(8) && content.has(9);
    if (d.hasHit) {
        d.hitX = content.getFloat(8);
        d.hitY = content.getFloat(9);
    }
    return d;
}

void NetworkLogicPvP::recvName(const net::Table& content) {
    std::string name = eng::utf8::repaired(content.getString(1));
    if (name.size() > kMaxEnemyNameBytes) name = eng::utf8::repaired(name.substr(0, kMaxEnemyNameBytes));
    enemyName_ = name;
}

void NetworkLogicPvP::sendEvent(int code, bool reliable, const net::Table& table) {
    client_.opRaiseEvent(reliable, table, static_cast<uint8_t>(code));
}

void NetworkLogicPvP::sendState(int code, const FighterB2Data& d) { sendEvent(code, false, writeState(d)); }

void NetworkLogicPvP::sendRoundOver(int hp1, int hp2) {
    net::Table table;
    table.set(1, net::Value(int32_t(hp1)));
    table.set(2, net::Value(int32_t(hp2)));
    sendEvent(kEventRoundOver, true, table);
}

void NetworkLogicPvP::sendName(int code) {
    net::Table table;
    table.set(1, net::Value(myName_));
    sendEvent(code, true, table);
}

void NetworkLogicPvP::sendStart() {
    net::RaiseEventOptions options;
    // Player 1 is named as a target too, because an event sent without targets goes only to the
    // other player; both games thus start on the same event.
    options.targetPlayers = {myNumber_, enemyNumber_};
    client_.opRaiseEvent(true, net::Table(), kEventStart, options);
}

void NetworkLogicPvP::disconnectReturn() {
    if (retry_) {
        // Cleared first, so only this one disconnection is turned into a restart. Back in
        // STATE_INITIALIZED, the next run() connects again and looks for another room, and
        // STATE_DISCONNECTED is not set.
        retry_ = false;
        stateAccessor_.setState(STATE_INITIALIZED);
        return;
    }
    NetworkLogic::disconnectReturn();
}
