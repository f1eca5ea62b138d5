// The link's state holder: stores the state and tells the registered listeners.
#include "battle/StateAccessor.h"

#include <algorithm>

void StateAccessor::setState(State state) {
    state_ = state;
    for (NetworkLogicListener* l : listeners_) l->stateUpdate(state);
}

void StateAccessor::registerForStateUpdates(NetworkLogicListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void StateAccessor::unregisterForStateUpdates(NetworkLogicListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}
