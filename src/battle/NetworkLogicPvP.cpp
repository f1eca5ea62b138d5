// The two-player link: closing the full room, the name handshake, the start to both, and reading the peer's events.
#include "battle/NetworkLogicPvP.h"

#include "base/Log.h"
#include "text/Utf8.h"

// Pairs two players on top of the base link. Once a second player is in the room it is closed to
// others, and the player numbers settle the roles: player 1 sends a name, player 2 answers with
// one, and player 1 then sends the start to both. From then on the peer's events are sorted into a
// queue of commands and a queue of fighter states. A player who came third leaves, and the link
// starts again from the beginning.
NetworkLogicPvP::NetworkLogicPvP(const std::string& name) : myName_(name) {}

void NetworkLogicPvP::joinRoomEventAction(int playerNumber, const std::vector<int>& playerNumbers,
                                          const net::Player& player) {
    net::MutableRoom& room = client_.getCurrentlyJoinedRoom();
    // Waits until two are present; roomFull_ then lets later join events pass without a second
    // handshake.
    if (room.getPlayerCount() < 2 || roomFull_) return;
    roomFull_ = true;
    room.setIsOpen(false);
    room.setIsVisible(false);
    myNumber_ = room.getLocalPlayerNumber();
    if (myNumber_ >= 3) {
        // A third player got in before the room closed: start over in another room.
        eng::logInfo("online: room " + room.getName() + " was full; looking for another");
        retry_ = true;
        // Cleared so that the next room is handled from the start. The exit set below is taken by
        // the next run() in the room, and retry_ stays set until disconnectReturn().
        roomFull_ = false;
        setLastInput(INPUT_EXIT);
        return;
    }
    enemyNumber_ = myNumber_ == 1 ? 2 : 1;
    if (myNumber_ == 1) sendName(kEventName1);
}

void NetworkLogicPvP::customEventAction(int playerNumber, uint8_t eventCode, const net::Table& content) {
    // Ignores a third player who is still in the room on the way out.
    if (playerNumber > 2) return;
    recvEvent(eventCode, content);
}

void NetworkLogicPvP::recvEvent(int code, const net::Table& content) {
    switch (code) {
    case kEventName1:
        // Each name event is taken by one side only, so the exchange goes from 1 to 2 and back and
        // cannot loop.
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
    case kEventLeave:
        commands_.push(code);
        break;
    case kEventPunch:
    case kEventKick:
        // An attack goes into both queues: the command says what started, the state where the
        // fighter was at that moment.
        commands_.push(code);
        states_.push(readState(content));
        break;
    case kEventState:
        states_.push(readState(content));
        break;
    default:
        break;
    }
}

FighterB2Data NetworkLogicPvP::readState(const net::Table& content) {
    FighterB2Data d;
    // The key numbers and types are the format shared by both games, so the sender has to write
    // them the same way: 1 to 6 as floats, 7 as an integer.
    d.x = content.getFloat(1);
    d.y = content.getFloat(2);
    d.angle = content.getFloat(3);
    d.vx = content.getFloat(4);
    d.vy = content.getFloat(5);
    d.angularVelocity = content.getFloat(6);
    d.hp = content.getInt(7);
    return d;
}

void NetworkLogicPvP::recvName(const net::Table& content) { enemyName_ = eng::utf8::repaired(content.getString(1)); }

void NetworkLogicPvP::sendEvent(int code, bool reliable, const net::Table& table) {
    client_.opRaiseEvent(reliable, table, static_cast<uint8_t>(code));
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
