// The saved records a model object is made of: the three passes over them.
#include "model/SavedRecords.h"

#include "store/KeyValueStore.h"

void SavedRecords::defaultData() const {
    eng::StoreTransaction transaction;
    for (const Entry& e : entries_) e.reset();
}

void SavedRecords::saveData() const {
    eng::StoreTransaction transaction;
    for (const Entry& e : entries_) e.save();
}

void SavedRecords::loadData() const {
    for (const Entry& e : entries_) e.load();
}
