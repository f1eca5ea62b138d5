// The shared key-value store as JSON, the shape the hosts' test drivers print for it.
#pragma once

#include <nlohmann/json.hpp>

// Every stored value by key, as a number, a boolean or a string by its stored type; an empty
// object when no store is installed.
nlohmann::json describeStore();
