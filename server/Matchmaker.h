// The matchmaking role: join-random-or-create over the directory, spreading new rooms over the room hosts.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "ClaimLedger.h"
#include "Directory.h"
#include "RoomHost.h"

namespace relay {

class Matchmaker {
public:
    // `ledger`: the places handed out and not yet taken, counted with each host's players.
    Matchmaker(Directory& directory, const ClaimLedger& ledger, const std::vector<RoomHost*>& hosts)
        : directory_(directory), ledger_(ledger), hosts_(hosts) {}

    // A place for a client with these options, in a room of this process or of another
    // relay sharing the directory; `done` gets it on the asking front thread (`lane`, see
    // Directory::claimAsync), now or from deliver(lane). Not ok when no place can be found or made.
    void joinRandomOrCreate(const RoomSpec& spec, const Claimant& who, size_t lane, ClaimDone done);
    // Runs the answers waiting for this front thread; on each of its loop turns.
    void deliver(size_t lane) { directory_.deliver(lane); }
    // Whether a place is at one of this process's room hosts.
    bool isLocal(const Endpoint& host) const { return localIndex(host) >= 0; }
    // Which of this process's room hosts it is at, or -1.
    int localIndex(const Endpoint& host) const;

private:
    Directory& directory_;
    const ClaimLedger& ledger_;
    std::vector<RoomHost*> hosts_;
    std::atomic<size_t> next_{0}; // the front's sockets matchmake from their own threads
};

} // namespace relay
