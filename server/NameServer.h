// The name server role: checks who connects, assigns user ids, offers and takes the region.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Protocol.h"

namespace relay {

// Pure decisions, no sockets: the front feeds it decoded hellos and region choices.
class NameServer {
public:
    NameServer(std::vector<std::string> regions, std::set<std::string> appIds);

    const std::vector<std::string>& regions() const { return regions_; }
    // Checks a hello; on success `userId` is the id to use (the remembered one, or a new
    // one when the client had none). On failure `code` and `why` say what is wrong.
    bool hello(const net::Message& m, std::string& userId, int& code, std::string& why) const;
    bool hasRegion(const std::string& region) const;

private:
    std::vector<std::string> regions_;
    std::set<std::string> appIds_;
};

} // namespace relay
