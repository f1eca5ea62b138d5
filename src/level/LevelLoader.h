// The level kit: loads a level file into a Box2D world under a layer, names its sprites and joints, reports tagged contacts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

#include "base/Types.h"
#include "level/LevelBodies.h"
#include "level/LevelContactInfo.h"
#include "level/LevelFile.h"

namespace eng {
class Node;
}
class b2Body;
class b2Joint;
class b2World;
class LevelSprite;

// Units and axes, once for the whole kit:
// - Physics (bodies, joints, b2Vec2) is in metres and radians, counter-clockwise positive.
// - Nodes are in points on the design canvas, origin bottom left, y up (the same y axis as
//   Box2D), rotation in degrees clockwise. A body at (x, y) metres shows at
//   (x, y) × pixelsToMeterRatio() points, its sprite turned by −angle in degrees.
// - The level offset is in level pixels: levels are laid out on the high-resolution canvas,
//   kLevelPixelsPerPoint to a point, so an offset of (2 × 146, 0) moves a level 146 points
//   to the right.
//
// Lifetime: the loader reads and checks the file when it is made; the world given to
// addObjectsToWorld is not owned and must outlive the loader (or removeAllPhysics must run
// before it goes). The loader keeps its main layer (the node holding the level's sprites,
// a child of the layer given) and its sprites alive until removeMainLayer or its own end.
// Bodies are always destroyed before the nodes that show them.
//
// Contacts: after useLevelHelperCollisionHandling the loader is the world's contact listener.
// Callbacks run inside b2World::Step; they may only record and adjust state (no bodies
// created or destroyed, no loader calls but reading).
//
// Faults: a file that is missing, not JSON or not a sound level leaves the loader invalid,
// with one error line logged naming the file and the fault; an invalid loader adds nothing.
class LevelLoader : public b2ContactListener {
public:
    using ContactCallback = std::function<void(LevelContactInfo*)>;
    static constexpr float kLevelPixelsPerPoint = 2;

    // `levelFile` is a bare name found through the resource search paths, or a path.
    explicit LevelLoader(const std::string& levelFile);
    // From the text of a level; `name` names it in messages.
    LevelLoader(const std::string& text, const std::string& name);
    ~LevelLoader() override;
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    bool isValid() const { return valid_; }
    const std::string& getError() const { return error_; }
    const std::string& getFileName() const { return fileName_; }
    const LevelFile& getLevel() const { return level_; }

    // Where the next addObjectsToWorld puts the level (level pixels, see above).
    void loadLevelsWithOffset(const eng::Vec2& levelPixels);
    // Points per metre of the level (the file's "pointsPerMeter", 32 by default).
    float pixelsToMeterRatio() const { return level_.pointsPerMeter; }
    eng::Vec2 metersToPoints(const b2Vec2& metres) const;
    b2Vec2 pointsToMeters(const eng::Vec2& points) const;

    // Creates the level's bodies, joints and sprites in `world` under `layer`, with the
    // offset and the shared convert ratio. False (nothing made) when the loader is invalid,
    // objects already exist (removeAllPhysics first), the world is locked or an argument is null.
    bool addObjectsToWorld(b2World* world, eng::Node* layer);

    // Null when no sprite or joint has that name (also for an invalid loader).
    LevelSprite* spriteWithUniqueName(const std::string& name) const;
    b2Joint* jointWithUniqueName(const std::string& name) const;
    std::vector<LevelSprite*> spritesWithTag(int tag) const;
    // True when every name is there; else false, with the first missing one logged as an
    // error naming the file, and said in `missing`.
    bool hasNames(const std::vector<std::string>& sprites, const std::vector<std::string>& joints,
                  std::string* missing = nullptr) const;

    // Makes the loader the world's contact listener (after addObjectsToWorld).
    void useLevelHelperCollisionHandling();
    // Calls `callback` when a body tagged `tagA` starts (contact type 1) or stops (0) touching
    // one tagged `tagB`; the info's body A carries tagA. `owner` identifies the registration
    // for cancelCollisionCallbacks (typically the object whose member is called).
    void registerBeginOrEndCollisionCallbackBetweenTagA(int tagA, int tagB, const void* owner,
                                                        ContactCallback callback);
    void cancelCollisionCallbacks(const void* owner);
    size_t collisionCallbackCount() const { return callbacks_.size(); }

    // Destroys every body and joint the loader made (joints first), forgets the collision
    // callbacks and stops listening to the world; the sprites stay, bodiless. Refused (false)
    // inside b2World::Step.
    bool removeAllPhysics();
    // Removes the main layer and lets go of every sprite; bodies go first if still there.
    void removeMainLayer();
    eng::Node* getMainLayer() const { return mainLayer_; }

    // A sprite with its own body, from the sprite-sheet file `sheetFile` (a level file whose
    // root "sheet" property is `sheetName`, holding the body named `spriteName` with its
    // picture): made at the origin in this loader's world, under its main layer. Null, with
    // one error logged, when the file or the sprite is missing or no world was given yet.
    LevelSprite* batchSpriteWithName(const std::string& spriteName, const std::string& sheetName,
                                     const std::string& sheetFile);

    // b2ContactListener: inside Step.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

private:
    struct Registration {
        int tagA, tagB;
        const void* owner;
        ContactCallback callback;
    };
    void read(const std::string& text, const std::string& name);
    LevelSprite* makeSprite(const std::string& uniqueName, int tag, b2Body* body, int z);
    void addPicture(LevelSprite* sprite, const LevelFile::Image& image, bool bound);
    void dispatch(b2Contact* contact, int type);

    bool valid_ = false;
    std::string fileName_;
    std::string error_;
    LevelFile level_;
    eng::Vec2 offset_; // level pixels
    b2World* world_ = nullptr;
    LevelBodies bodies_;
    eng::Node* mainLayer_ = nullptr;    // retained
    std::vector<LevelSprite*> sprites_; // retained
    std::map<std::string, LevelSprite*> spritesByName_;
    std::map<const b2Body*, LevelSprite*> byBody_; // bodies of this loader only
    std::map<std::string, b2Joint*> jointsByName_;
    std::vector<Registration> callbacks_;
    bool listening_ = false;
    std::map<std::string, std::unique_ptr<LevelFile>> sheets_; // sprite-sheet files read so far
};
