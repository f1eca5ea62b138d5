// What the game asks of the host application: the platform-only services behind AppPlatform.
#include "common/HostBridge.h"

namespace {
HostBridge* g_bridge = nullptr;
}

HostBridge* HostBridge::shared() { return g_bridge; }
void HostBridge::setShared(HostBridge* bridge) { g_bridge = bridge; }
