// The matchmaking role: join-random-or-create over the directory, spreading new rooms over the room hosts.
#pragma once

#include <string>
#include <vector>

#include "Directory.h"
#include "RoomHost.h"

namespace relay {

class Matchmaker {
public:
    Matchmaker(Directory& directory, const std::vector<RoomHost*>& hosts) : directory_(directory), hosts_(hosts) {}

    // A place for a client with these options, in a room of this process or of another
    // relay sharing the directory; `done` gets it on the front's thread, now or from the
    // directory's deliver(). Not ok when no place can be found or made.
    void joinRandomOrCreate(const RoomSpec& spec, const Claimant& who, ClaimDone done);

private:
    Directory& directory_;
    std::vector<RoomHost*> hosts_;
    size_t next_ = 0;
};

} // namespace relay
