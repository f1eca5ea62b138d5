// The online match link's state, with listeners told of every change.
#pragma once

#include <string>
#include <vector>

class NetworkLogicListener;

// The states of the link, in the order a match goes through them. The numbers are what the
// online screen reads.
enum State {
    STATE_INITIALIZED = 0, // created, or about to connect again
    STATE_CONNECTING = 1,
    STATE_CONNECTED = 2, // connected, not in a room
    STATE_JOINING = 3,   // matchmaking request sent
    STATE_JOINED = 4,    // in a room
    STATE_LEAVING = 5,
    STATE_LEFT = 6,
    STATE_DISCONNECTING = 7,
    STATE_DISCONNECTED = 8, // ended
};

// Listeners are not owned and must outlive the accessor or unregister first.
class StateAccessor {
public:
    State getState() const { return state_; }
    void setState(State state);
    void registerForStateUpdates(NetworkLogicListener* listener);
    void unregisterForStateUpdates(NetworkLogicListener* listener);

private:
    State state_ = STATE_INITIALIZED;
    std::vector<NetworkLogicListener*> listeners_;
};

// Told of every state change of a link it is registered with.
class NetworkLogicListener {
public:
    virtual ~NetworkLogicListener() = default;
    virtual void stateUpdate(State newState) {}
    // A line for logs.
    virtual std::string toString() const { return "NetworkLogicListener"; }
};
