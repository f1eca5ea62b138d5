// The version-1 hero's two levelled stats: 0 attack and 1 defense ("hero.0", "hero.1").
#include "model/Status.h"

Status::Status() {
    stats_[0] = std::make_unique<Level>("hero.0", 1, 99, 50, 90.0f);
    stats_[1] = std::make_unique<Level>("hero.1", 1, 99, 50, 90.0f);
}

void Status::defaultData() {
    for (auto& s : stats_) s->defaultData();
}

void Status::saveData() {
    for (auto& s : stats_) s->saveData();
}

void Status::loadData() {
    for (auto& s : stats_) s->loadData();
}
