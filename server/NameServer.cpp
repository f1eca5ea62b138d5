// The name server role: application ids, protocol layout, user ids and regions.
#include "NameServer.h"

#include <algorithm>

#include "Directory.h"
#include "Limits.h"

namespace relay {

NameServer::NameServer(std::vector<std::string> regions, std::set<std::string> appIds)
    : regions_(std::move(regions)), appIds_(std::move(appIds)) {}

bool NameServer::hello(const net::Message& m, std::string& userId, int& code, std::string& why) const {
    if (m.protocol != net::kProtocolVersion) {
        code = net::kErrProtocol;
        why = "this relay speaks protocol " + std::to_string(net::kProtocolVersion);
        return false;
    }
    if (!appIds_.count(m.appId)) {
        code = net::kErrBadApp;
        why = "unknown application id";
        return false;
    }
    // A remembered id is kept as the player's label; it grants nothing, since room
    // membership and player numbers are the relay's own records.
    userId = m.userId.empty() ? randomHex(32) : m.userId;
    return true;
}

bool NameServer::hasRegion(const std::string& region) const {
    return std::find(regions_.begin(), regions_.end(), region) != regions_.end();
}

} // namespace relay
