// The online match link between two players: the name handshake, the common start, and the fighter state stream.
#pragma once

#include <queue>
#include <string>

#include "battle/FighterB2Data.h"
#include "battle/NetworkLogic.h"

// Event codes between the two games. Every table uses 32-bit integer keys.
enum BattleEvent {
    kEventName1 = 1,     // player 1's name: {1: name}
    kEventName2 = 2,     // player 2's answer: {1: name}
    kEventStart = 3,     // to both players, the sender included: {}
    kEventPunch = 4,     // state table; the sender's fighter started a punch
    kEventKick = 5,      // state table; the sender's fighter started a kick
    kEventState = 6,     // state table; no attack started
    kEventLeave = 7,     // {}
};

// The queues are filled inside run() and drained by the online screen on the same thread.
// Nothing a peer sends is trusted: a table of the wrong shape reads as zeros or an empty name.
class NetworkLogicPvP : public NetworkLogic {
public:
    explicit NetworkLogicPvP(const std::string& name);

    bool is1P() const { return myNumber_ == 1; }
    int getMyNumber() const { return myNumber_; }
    int getEnemyNumber() const { return enemyNumber_; }
    const std::string& getEnemyName() const { return enemyName_; }
    bool isRoomFull() const { return roomFull_; }
    bool isRetry() const { return retry_; }

    // To the other player in the room, on lane 0.
    void sendEvent(int code, bool reliable, const net::Table& table);

    // Commands 3, 4, 5 and 7 in arrival order.
    std::queue<int>& getCommandQueue() { return commands_; }
    // Reported fighter states in arrival order.
    std::queue<FighterB2Data>& getStateQueue() { return states_; }

    // Reads a state table as the sender wrote it (missing or mistyped values are 0).
    static FighterB2Data readState(const net::Table& content);

protected:
    void joinRoomEventAction(int playerNumber, const std::vector<int>& playerNumbers, const net::Player& player) override;
    void customEventAction(int playerNumber, uint8_t eventCode, const net::Table& content) override;
    void disconnectReturn() override;

private:
    void recvEvent(int code, const net::Table& content);
    void recvName(const net::Table& content);
    void sendName(int code);
    void sendStart();

    std::queue<int> commands_;
    std::queue<FighterB2Data> states_;
    bool roomFull_ = false;
    bool retry_ = false;
    int myNumber_ = 0;
    std::string myName_;
    int enemyNumber_ = 0;
    std::string enemyName_ = "NoName";
};
