// Kill tests: every game action that changes several saved values, killed after each of its commits, restarts whole or not at all.
#include "game/ToolkitFixture.h"

#include "classic/PowerupLayer.h"
#include "classic/ResultLayer.h"
#include "hub/ObjectSprite.h"
#include "hub/TitleLayer2.h"
#include "model/CoinRobot.h"
#include "model/Game2.h"
#include "model/Item2.h"
#include "save/SaveGroup.h"
#include "store/SqliteStore.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kDiedExit = 222;

// The file store as the game sees it, except that the process dies (as a kill leaves it: no
// destructor, no flush) right after the commit numbered `dieAfter` once armed. Counting starts
// when armed, so the set-up before the action is not part of it.
class DyingStore : public eng::KeyValueStore {
public:
    explicit DyingStore(std::unique_ptr<eng::KeyValueStore> inner) : inner_(std::move(inner)) {}
    int getInt(const std::string& k, int d) override { return inner_->getInt(k, d); }
    bool getBool(const std::string& k, bool d) override { return inner_->getBool(k, d); }
    std::string getString(const std::string& k, const std::string& d) override { return inner_->getString(k, d); }
    void setInt(const std::string& k, int v) override { inner_->setInt(k, v); }
    void setBool(const std::string& k, bool v) override { inner_->setBool(k, v); }
    void setString(const std::string& k, const std::string& v) override { inner_->setString(k, v); }
    bool contains(const std::string& k) override { return inner_->contains(k); }
    void remove(const std::string& k) override { inner_->remove(k); }
    std::vector<eng::StoredValue> all() override { return inner_->all(); }
    std::string lastError() const override { return inner_->lastError(); }

    void arm(int dieAfter) {
        armed_ = true;
        dieAfter_ = dieAfter;
        if (dieAfter_ == 0) _exit(kDiedExit);
    }
    int commits() const { return commits_; }

protected:
    bool commit() override {
        const bool ok = inner_->flush();
        if (armed_ && ++commits_ == dieAfter_) _exit(kDiedExit);
        return ok;
    }

private:
    std::unique_ptr<eng::KeyValueStore> inner_;
    bool armed_ = false;
    int dieAfter_ = -1;
    int commits_ = 0;
};

struct Action {
    const char* name;
    std::function<void(GameModel&)> setUp; // committed before the action starts
    std::function<void(GameModel&)> act;
};

std::string snapshot(const std::string& path) {
    auto store = eng::SqliteStore::open(path);
    if (!store) return "cannot open";
    std::string out;
    for (const eng::StoredValue& v : store->all())
        out += v.key + "=" + std::to_string(v.type) + ":" + std::to_string(v.intValue) + ":" + v.stringValue + "\n";
    return out;
}

class ActionKillTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "pindol-kill-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ToolkitFixture::TearDown();
    }

    // Runs the action in a child on a fresh file store; the child dies after commit `dieAfter`
    // (0: before the action, -1: never). Returns the store file and, for a full run, the
    // number of commits the action made.
    std::string runChild(const Action& action, int dieAfter, int* commits) {
        const std::string path = (dir_ / (std::string("run") + std::to_string(runs_++)) / "store.sqlite3").string();
        fs::create_directories(fs::path(path).parent_path());
        pid_t pid = fork();
        if (pid == 0) {
            GameModel::purgeForTests();
            auto owned = std::make_unique<DyingStore>(eng::makeSqliteStore(path));
            DyingStore* store = owned.get();
            eng::KeyValueStore::setShared(std::move(owned));
            // A fresh installation's action is the model's first start itself.
            const bool fresh = std::string(action.name) == "fresh install";
            if (!fresh) {
                GameModel* m = GameModel::sharedInstance();
                if (action.setUp) action.setUp(*m);
                store->flush();
            }
            store->arm(dieAfter);
            action.act(*GameModel::sharedInstance());
            _exit(store->commits() < kDiedExit ? store->commits() : 200);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (dieAfter < 0) {
            EXPECT_NE(code, kDiedExit);
            *commits = code;
        } else {
            EXPECT_EQ(code, kDiedExit) << "the child did not reach its point of death";
        }
        return path;
    }

    fs::path dir_;
    int runs_ = 0;
};

const int kFighter = 1;

std::vector<Action> actions() {
    return {
        {"fresh install", nullptr, [](GameModel&) {}},
        {"build a fighter",
         [](GameModel& m) {
             Game2* g = m.getGame2();
             g->setTutorialMode(Game2TutorialModeBuild);
             g->getFighterList()->getFighterModel(kFighter)->unlock();
             g->saveCoin(100000);
             const FighterMaterialInfo& info = g->getFighterList()->getFighterModel(kFighter)->getMaterialInfo();
             for (int i = 0; i < 4; ++i)
                 if (info.itemKind[i] >= 0) g->getItem2()->plus(info.itemKind[i], info.itemCount[i] + 2);
         },
         [](GameModel& m) { ASSERT_TRUE(m.getGame2()->buildFighter(kFighter)); }},
        {"coin robot GET",
         [](GameModel& m) {
             m.getGame2()->getCoinRobot()->refreshAndInit();
             eng::Clock::shared().advance(900);
             m.getGame2()->getCoinRobot()->refresh();
         },
         [](GameModel& m) { ASSERT_GT(m.getGame2()->getCoinRobot()->savePoolCoin(), 0); }},
        {"coin robot level-up", [](GameModel& m) { m.getGame2()->saveCoin(100000); },
         [](GameModel& m) { ASSERT_TRUE(m.getGame2()->getCoinRobot()->buyLevelUp()); }},
        {"fighter level-up", [](GameModel& m) { m.getGame2()->saveCoin(100000); },
         [](GameModel& m) {
             Game2* g = m.getGame2();
             ASSERT_TRUE(g->buyStatusLevel(g->getFighterList()->getFighterModel(0)->getStatus(FighterStatusAtk)));
         }},
        {"guarded coins", [](GameModel& m) { m.getGame2()->saveCoin(500); },
         [](GameModel& m) { ASSERT_TRUE(m.getGame2()->useCoin(120)); }},
        {"guarded high score", nullptr, [](GameModel& m) { ASSERT_TRUE(m.getGame2()->registHighScore(4321)); }},
        {"win count and check", nullptr, [](GameModel& m) { m.incWinCount(); }},
        {"version-1 coins", nullptr, [](GameModel& m) { m.saveCoin(77); }},
        {"version-1 high score", nullptr, [](GameModel& m) { m.registHighScore(900); }},
        {"version-1 result booking", [](GameModel& m) { m.saveCoin(10); },
         [](GameModel& m) { ASSERT_TRUE(ResultLayer::bookRun(&m, 3, 1500, 300)); }},
        {"version-1 level bought", [](GameModel& m) { m.saveCoin(100000); },
         [](GameModel& m) { ASSERT_TRUE(PowerupLayer::buyLevel(&m, m.getStatus(), 0)); }},
        {"title-world materials", [](GameModel& m) { m.getGame2()->getItem2()->getSaveGroup().setAutosave(false); },
         [](GameModel& m) {
             Item2* items = m.getGame2()->getItem2();
             for (int k = 0; k < 6; ++k) items->increment(k * 3);
             items->saveData();
         }},
    };
}

// For each action: one full run gives its commits and the state after it; then one run dies
// after each of those commits (and one before the first). Every restart must see the state
// before or after the action, never a mix; a file the next start calls damaged counts as torn.
TEST_F(ActionKillTest, EveryRestartSeesTheWholeActionOrNoneOfIt) {
    int restarts = 0, whole = 0, none = 0, torn = 0;
    for (const Action& action : actions()) {
        SCOPED_TRACE(action.name);
        int commits = 0;
        const std::string after = snapshot(runChild(action, -1, &commits));
        ASSERT_GE(commits, 1);
        EXPECT_EQ(commits, 1) << "the action takes one commit";
        const std::string before = snapshot(runChild(action, 0, nullptr));
        ASSERT_NE(before, after) << "the action changes nothing saved";
        for (int n = 0; n <= commits; ++n) {
            const std::string path = runChild(action, n, nullptr);
            const std::string seen = snapshot(path);
            ++restarts;
            bool damaged = false;
            for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
                damaged |= e.path().filename().string().find(".damaged-") != std::string::npos;
            if (!damaged && seen == after) ++whole;
            else if (!damaged && seen == before) ++none;
            else ++torn;
            EXPECT_TRUE(!damaged && (seen == before || seen == after)) << "torn after commit " << n;
        }
    }
    std::printf("kill test: %d restarts, %d whole, %d none, %d torn\n", restarts, whole, none, torn);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(whole + none, restarts);
}

// The title world keeps its materials in memory while it is shown; killed a few seconds after
// a pickup, in the middle of the visit, the restart still has them.
TEST_F(ActionKillTest, TitleWorldMaterialsSurviveAKillDuringTheVisit) {
    const std::string path = (dir_ / "title" / "store.sqlite3").string();
    fs::create_directories(fs::path(path).parent_path());
    for (const float after : {0.5f, TitleLayer2::kMaterialSaveSeconds + 0.5f}) {
        SCOPED_TRACE(after);
        fs::remove_all(fs::path(path).parent_path());
        fs::create_directories(fs::path(path).parent_path());
        pid_t pid = fork();
        if (pid == 0) {
            GameModel::purgeForTests();
            eng::KeyValueStore::setShared(eng::makeSqliteStore(path));
            GameModel* m = GameModel::sharedInstance();
            m->getGame2()->setTutorialMode(Game2TutorialModeDone);
            eng::Scene* scene = TitleLayer2::scene();
            eng::Director::shared().runWithScene(scene);
            frame();
            TitleLayer2* title = nullptr;
            for (eng::Node* child : scene->getChildren())
                if (auto* t = dynamic_cast<TitleLayer2*>(child)) title = t;
            if (!title) _exit(100);
            const ObjectInfo& row = ObjectList::getObjectInfo(1);
            wait(TitleLayer2::kMaterialSaveSeconds - 0.2f); // just past a timed write
            ObjectSprite* rock = title->addObject(row.frameName, row.breakTime, 3, 1, false, eng::Vec2(400, 100));
            wait(0.6f);
            title->breakObject(rock);
            wait(after);
            _exit(m->getGame2()->getItem2()->getNum(7)); // killed: no destructor, no flush
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        const int held = WEXITSTATUS(status);
        ASSERT_GT(held, 0);
        ASSERT_LT(held, 100);
        auto restarted = eng::SqliteStore::open(path);
        ASSERT_NE(restarted, nullptr);
        const int saved = restarted->getInt(std::string(SaveGroup::kKeyPrefix) + "Collection.Item.num.7", 0);
        if (after > TitleLayer2::kMaterialSaveSeconds) EXPECT_EQ(saved, held) << "lost in a kill after the timed write";
        else EXPECT_LE(saved, held);
    }
}

} // namespace
