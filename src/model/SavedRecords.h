// The saved records a model object is made of, each registered once for default, save and load.
#pragma once

#include <functional>
#include <vector>

// A record is anything with defaultData(), saveData() and loadData(); registering it once (in
// the owner's constructor, in the order they must run) puts it in all three passes. The
// records must outlive this list (they are the owner's members). Each pass over the list runs
// inside one store transaction, so resetting or saving a whole model commits once.
class SavedRecords {
public:
    template <class Record> Record* add(Record* record) {
        entries_.push_back(
            {[record] { record->defaultData(); }, [record] { record->saveData(); }, [record] { record->loadData(); }});
        return record;
    }

    void defaultData() const;
    void saveData() const;
    void loadData() const;

private:
    struct Entry {
        std::function<void()> reset, save, load;
    };
    std::vector<Entry> entries_;
};
