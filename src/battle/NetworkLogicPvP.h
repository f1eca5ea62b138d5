// The online match link between two players: the name handshake, the common start, and the fighter state stream.
#pragma once

#include <queue>
#include <string>

#include "battle/FighterB2Data.h"
#include "battle/NetworkLogic.h"

// Event codes between the two games. Every table uses 32-bit integer keys; a game ignores
// codes and keys it does not know. The state table: {1: x, 2: y, 3: angle, 4: vx, 5: vy,
// 6: turn rate, 7: the receiver's fighter's HP, and once a hit has landed on that fighter
// 8, 9: the hit's point} (FighterB2Data).
enum BattleEvent {
    kEventName1 = 1,     // player 1's name: {1: name}
    kEventName2 = 2,     // player 2's answer: {1: name}
    kEventStart = 3,     // to both players, the sender included: {}
    kEventPunch = 4,     // state table; the sender's fighter started a punch
    kEventKick = 5,      // state table; the sender's fighter started a kick
    kEventState = 6,     // state table; no attack started
    kEventLeave = 7,     // {}
    kEventRoundOver = 8, // the sender's round ended (timer or knock-out): {1: fighter 1 HP, 2: fighter 2 HP}
};

// Commands the link queues that no peer sends: what the relay or the link itself saw.
enum BattleNotice {
    kNoticePeerGone = 100, // the relay says the other player left the room or was dropped
};

// The final HP of both fighters (index 0 is fighter 1) as a round's end reported them.
struct RoundOverData {
    int32_t hp[2] = {0, 0};
};

// The queues are filled inside run() and drained by the online screen on the same thread.
// Nothing a peer sends is trusted: a table of the wrong shape reads as zeros or an empty name,
// and a fighter state outside the limits (setReportLimits) is dropped and counted.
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
    // One state event (code 4, 5 or 6, unreliable) with the state table of `d`.
    void sendState(int code, const FighterB2Data& d);
    // The reliable end of this game's round: fighter 1's and fighter 2's final HP.
    void sendRoundOver(int hp1, int hp2);

    // Leaves this room (a peer that never finished the handshake) and matchmakes afresh.
    void restartMatchmaking();

    // Commands 3, 4, 5, 7, 8 and kNoticePeerGone in arrival order.
    std::queue<int>& getCommandQueue() { return commands_; }
    // Reported fighter states in arrival order, each inside the limits.
    std::queue<FighterB2Data>& getStateQueue() { return states_; }
    // One per command 8, in arrival order, each inside the HP limit.
    std::queue<RoundOverData>& getRoundOverQueue() { return roundOvers_; }

    // The bounds a received state must keep. Until set, every state is dropped.
    void setReportLimits(const FighterB2Limits& limits) { limits_ = limits; }
    // States and round ends dropped for leaving the limits, on this link.
    int getDroppedReports() const { return dropped_; }

    // The state table and back: the one definition of its keys. Missing or mistyped values
    // read as 0.
    static net::Table writeState(const FighterB2Data& d);
    static FighterB2Data readState(const net::Table& content);

protected:
    void joinRoomEventAction(int playerNumber, const std::vector<int>& playerNumbers,
                             const net::Player& player) override;
    void leaveRoomEventAction(int playerNumber) override;
    void customEventAction(int playerNumber, uint8_t eventCode, const net::Table& content) override;
    void disconnectReturn() override;

private:
    void recvEvent(int code, const net::Table& content);
    void recvName(const net::Table& content);
    void sendName(int code);
    void sendStart();
    void drop(const char* what);

    std::queue<int> commands_;
    std::queue<FighterB2Data> states_;
    std::queue<RoundOverData> roundOvers_;
    bool roomFull_ = false;
    bool retry_ = false;
    int myNumber_ = 0;
    std::string myName_;
    int enemyNumber_ = 0;
    std::string enemyName_ = "NoName";
    FighterB2Limits limits_;
    int dropped_ = 0;
};
