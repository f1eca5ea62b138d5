// The front's record of places handed out: recorded at matchmaking, struck off when taken or expired.
#include "ClaimLedger.h"

#include <vector>

#include "Limits.h"

namespace relay {

void ClaimLedger::record(const std::string& ticket, uint64_t connection, uint32_t address, uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto old = byConnection_.find(connection);
    if (old != byConnection_.end()) claims_.erase(old->second);
    claims_[ticket] = Claim{connection, address, now};
    byConnection_[connection] = ticket;
}

bool ClaimLedger::holds(uint64_t connection) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return byConnection_.count(connection) != 0;
}

void ClaimLedger::taken(const std::string& ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = claims_.find(ticket);
    if (it == claims_.end()) return;
    byConnection_.erase(it->second.connection);
    claims_.erase(it);
}

size_t ClaimLedger::expire(uint32_t now, const std::function<void(uint32_t)>& unused) {
    std::vector<uint32_t> addresses;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = claims_.begin(); it != claims_.end();) {
            if (static_cast<int32_t>(now - it->second.at) <= static_cast<int32_t>(net::kTicketLifetimeMs)) {
                ++it;
                continue;
            }
            addresses.push_back(it->second.address);
            byConnection_.erase(it->second.connection);
            it = claims_.erase(it);
        }
    }
    for (uint32_t a : addresses) unused(a);
    return addresses.size();
}

size_t ClaimLedger::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return claims_.size();
}

} // namespace relay
