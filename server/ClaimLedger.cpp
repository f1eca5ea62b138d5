// The front's record of places handed out: recorded at matchmaking, struck off when taken or expired.
#include "ClaimLedger.h"

#include "Limits.h"

namespace relay {

ClaimLedger::ClaimLedger(double claimsPerSecond) : claimsPerSecond_(claimsPerSecond) {}

ClaimLedger::Address ClaimLedger::fresh() const {
    // The burst keeps the default's proportion to the rate.
    const double burst = claimsPerSecond_ * (kClaimBurstPerAddress / kClaimsPerAddressPerSecond);
    // The second pair of limits is set too high to matter, since admit() takes 0 from it.
    return Address{RateLimiter(claimsPerSecond_, burst, 1e12, 1e12)};
}

ClaimLedger::Admit ClaimLedger::admit(uint32_t address, uint32_t now, uint16_t port) {
    // Read without the lock, which is why trust() has to be called before the front serves. Both
    // host and port must match; a trustedHost_ of 0 means none is set.
    if (trustedHost_ != 0 && address == trustedHost_ && port == trustedPort_) return Admit::Yes;
    std::lock_guard<std::mutex> lock(mutex_);
    Address& a = addresses_.at(address, now, fresh());
    // An unbounded ledger never consults the limiter. Over the rate, the answer is OverRate
    // whether or not the address is on probation.
    if (claimsPerSecond_ > 0 && !a.rate.take(now, 0)) return Admit::OverRate;
    // Probation ends lazily, at the next admitted claim. The signed difference survives the
    // clock's wrap: now 0xFFFFFFF0 against an end of 5 gives -21, so it still runs.
    if (a.probation && static_cast<int32_t>(now - a.probationUntil) >= 0) a.probation = false;
    return a.probation ? Admit::OnProbation : Admit::Yes;
}

void ClaimLedger::record(const std::string& ticket, uint64_t connection, uint32_t address, uint32_t now, int host) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A place the connection gave up stays in claims_ until taken or expired, so going unused
    // still puts its address on probation.
    auto [it, fresh] = claims_.try_emplace(ticket, Claim{connection, address, now, host});
    if (!fresh) {
        // The same ticket recorded again: the old claim leaves its host's count before being
        // overwritten, or pending() would stay too high.
        struckOff(it->second);
        it->second = Claim{connection, address, now, host};
    }
    if (host >= 0) ++pendingByHost_[host];
    // Replaces the connection's earlier ticket, so holds() looks at the latest place only.
    byConnection_[connection] = ticket;
}

void ClaimLedger::struckOff(const Claim& claim) {
    auto it = pendingByHost_.find(claim.host);
    // Erased at zero, so the map keeps only hosts with players on their way. A claim with host -1
    // was never counted and normally finds no entry.
    if (it != pendingByHost_.end() && --it->second <= 0) pendingByHost_.erase(it);
}

int ClaimLedger::pending(int host) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pendingByHost_.find(host);
    return it == pendingByHost_.end() ? 0 : it->second;
}

bool ClaimLedger::holds(uint64_t connection, uint32_t now) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = byConnection_.find(connection);
    if (it == byConnection_.end()) return false;
    auto claim = claims_.find(it->second);
    return claim != claims_.end() && now - claim->second.at < net::kRoomHostAnswerMs;
}

void ClaimLedger::forget(uint64_t connection, const std::string& ticket) {
    // The connection may have claimed again since: only its latest place is its own.
    auto it = byConnection_.find(connection);
    // If a connection recorded A and then B, striking off A finds B here and leaves it alone.
    if (it != byConnection_.end() && it->second == ticket) byConnection_.erase(it);
}

void ClaimLedger::taken(const std::string& ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = claims_.find(ticket);
    // A ticket that has already expired, or was never recorded here, is ignored.
    if (it == claims_.end()) return;
    // Both helpers read the claim, so they must run before the erase.
    forget(it->second.connection, ticket);
    struckOff(it->second);
    claims_.erase(it);
}

size_t ClaimLedger::expire(uint32_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t expired = 0;
    for (auto it = claims_.begin(); it != claims_.end();) {
        // A claim exactly kTicketLifetimeMs old is still kept.
        if (static_cast<int32_t>(now - it->second.at) <= static_cast<int32_t>(net::kTicketLifetimeMs)) {
            ++it;
            continue;
        }
        // The address may have been evicted from the table since it claimed; at() then makes it
        // anew, so the probation still lands.
        Address& a = addresses_.at(it->second.address, now, fresh());
        a.probation = true;
        a.probationUntil = now + kProbationMs;
        forget(it->second.connection, it->first);
        struckOff(it->second);
        it = claims_.erase(it);
        ++expired;
    }
    return expired;
}

size_t ClaimLedger::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return claims_.size();
}

} // namespace relay
