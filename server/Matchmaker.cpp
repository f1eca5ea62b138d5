// The matchmaking role: a new room goes to the least loaded room host of this process.
#include "Matchmaker.h"

namespace relay {

void Matchmaker::joinRandomOrCreate(const RoomSpec& spec, const Claimant& who, size_t lane, ClaimDone done) {
    if (hosts_.empty()) return done(false, RoomOffer());
    // Least loaded first; ties go round, so a burst of new rooms spreads before its players arrive.
    const size_t start = next_++ % hosts_.size();
    RoomHost* least = hosts_[start];
    for (size_t i = 1; i < hosts_.size(); ++i) {
        RoomHost* h = hosts_[(start + i) % hosts_.size()];
        if (h->load() < least->load()) least = h;
    }
    directory_.claimAsync(spec, who, least->endpoint(), lane, std::move(done));
}

bool Matchmaker::isLocal(const Endpoint& host) const {
    for (const RoomHost* h : hosts_)
        if (h->endpoint() == host) return true;
    return false;
}

} // namespace relay
