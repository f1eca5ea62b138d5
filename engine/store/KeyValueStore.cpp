// The process-wide key-value store slot.
#include "store/KeyValueStore.h"

namespace eng {
namespace {

std::unique_ptr<KeyValueStore>& sharedSlot() {
    static std::unique_ptr<KeyValueStore> slot;
    return slot;
}

} // namespace

KeyValueStore* KeyValueStore::shared() { return sharedSlot().get(); }

void KeyValueStore::setShared(std::unique_ptr<KeyValueStore> store) {
    std::unique_ptr<KeyValueStore>& slot = sharedSlot();
    // The old store commits what it holds before the new one takes over, so nothing set
    // through it is lost by the swap.
    if (slot) slot->flush();
    slot = std::move(store);
}

} // namespace eng
