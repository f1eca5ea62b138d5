// The matchmaking role: a new room goes to the least loaded room host of this process.
#include "Matchmaker.h"

namespace relay {

void Matchmaker::joinRandomOrCreate(const RoomSpec& spec, const Claimant& who, size_t lane, ClaimDone done) {
    if (hosts_.empty()) return done(false, RoomOffer());
    // Least loaded first, counting the players on their way as well as those connected: a host
    // slow to take its arrivals (its core busy) must not look emptiest and draw every new room.
    // Ties go round.
    const size_t start = next_++ % hosts_.size();
    RoomHost* least = nullptr;
    int leastLoad = 0;
    for (size_t i = 0; i < hosts_.size(); ++i) {
        RoomHost* h = hosts_[(start + i) % hosts_.size()];
        const int load = h->load() + ledger_.pending(static_cast<int>((start + i) % hosts_.size()));
        if (!least || load < leastLoad) {
            least = h;
            leastLoad = load;
        }
    }
    directory_.claimAsync(spec, who, least->endpoint(), lane, std::move(done));
}

int Matchmaker::localIndex(const Endpoint& host) const {
    for (size_t i = 0; i < hosts_.size(); ++i)
        if (hosts_[i]->endpoint() == host) return static_cast<int>(i);
    return -1;
}

} // namespace relay
