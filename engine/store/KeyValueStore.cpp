// The process-wide key-value store slot.
#include "store/KeyValueStore.h"

namespace eng {
namespace {

std::unique_ptr<KeyValueStore>& sharedSlot() {
    static std::unique_ptr<KeyValueStore> slot;
    return slot;
}

} // namespace

bool KeyValueStore::flush() {
    if (depth_ > 0) {
        commitWanted_ = true;
        return true;
    }
    commitWanted_ = false;
    return commit();
}

StoreTransaction::StoreTransaction(KeyValueStore* store) : store_(store) {
    if (store_) ++store_->depth_;
}

StoreTransaction::~StoreTransaction() {
    if (!store_ || --store_->depth_ > 0 || !store_->commitWanted_) return;
    // A failure is logged by the store and kept pending there for the next commit.
    store_->commitWanted_ = false;
    store_->commit();
}

KeyValueStore* KeyValueStore::shared() { return sharedSlot().get(); }

void KeyValueStore::setShared(std::unique_ptr<KeyValueStore> store) {
    std::unique_ptr<KeyValueStore>& slot = sharedSlot();
    // The old store commits what it holds before the new one takes over, so nothing set
    // through it is lost by the swap.
    if (slot) slot->flush();
    slot = std::move(store);
}

} // namespace eng
