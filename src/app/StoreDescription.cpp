// The shared key-value store as JSON, the shape the hosts' test drivers print for it.
#include "app/StoreDescription.h"

#include "store/KeyValueStore.h"

nlohmann::json describeStore() {
    nlohmann::json values = nlohmann::json::object();
    if (auto* store = eng::KeyValueStore::shared()) {
        for (const auto& v : store->all()) {
            switch (v.type) {
            case eng::StoredValue::Int: values[v.key] = v.intValue; break;
            case eng::StoredValue::Bool: values[v.key] = v.intValue != 0; break;
            case eng::StoredValue::String: values[v.key] = v.stringValue; break;
            }
        }
    }
    return values;
}
