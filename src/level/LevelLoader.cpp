// The level kit: loads a level file into a Box2D world under a layer, names its sprites and joints, reports tagged contacts.
#include "level/LevelLoader.h"

#include <cmath>
#include <optional>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "base/Log.h"
#include "level/LevelSettings.h"
#include "level/LevelSprite.h"
#include "platform/FileUtils.h"
#include "scene/Sprite.h"

namespace {
// Node rotation runs clockwise, so callers multiply by the negative of this: a body angle of
// 1.5708 rad gives a rotation of about -90 degrees.
constexpr float kDegreesPerRadian = 57.29578f;

// Keeps what follows the last slash, so "levels/a.json" is called "a.json" in messages.
std::string nameOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}
} // namespace

LevelLoader::LevelLoader(const std::string& levelFile) : fileName_(nameOf(levelFile)) {
    std::optional<std::string> text;
    // An empty name or a path with a parent segment skips the read and ends in the same "file not
    // found" error as a file that can't be read.
    if (!levelFile.empty() && !eng::FileUtils::hasParentSegment(levelFile))
        text = eng::FileUtils::shared()->getFileData(levelFile);
    if (!text) {
        error_ = "level " + fileName_ + ": file not found";
        eng::logError(error_);
        return;
    }
    read(*text, fileName_);
}

LevelLoader::LevelLoader(const std::string& text, const std::string& name) : fileName_(name) { read(text, name); }

// Both constructors hand their text over here. The result in valid_ is what addObjectsToWorld and
// hasNames test later.
void LevelLoader::read(const std::string& text, const std::string& name) {
    valid_ = LevelFile::parse(text, level_, error_, name);
    if (!valid_) eng::logError(error_);
}

LevelLoader::~LevelLoader() {
    // Physics goes first because each body's user data points at a sprite that removeMainLayer
    // releases.
    removeAllPhysics();
    removeMainLayer();
}

void LevelLoader::loadLevelsWithOffset(const eng::Vec2& levelPixels) {
    // One NaN or infinite component discards the whole pair and keeps the earlier offset, since it
    // would otherwise spread into the position of what is placed with it.
    if (std::isfinite(levelPixels.x) && std::isfinite(levelPixels.y)) offset_ = levelPixels;
}

// At 32 points per metre, (2, 1.5) metres becomes (64, 48) points.
eng::Vec2 LevelLoader::metersToPoints(const b2Vec2& m) const {
    const float r = pixelsToMeterRatio();
    return {m.x * r, m.y * r};
}

b2Vec2 LevelLoader::pointsToMeters(const eng::Vec2& p) const {
    const float r = pixelsToMeterRatio();
    return {p.x / r, p.y / r};
}

// Needs mainLayer_ to exist. A null body makes a free sprite, which the caller has to place
// itself.
LevelSprite* LevelLoader::makeSprite(const std::string& uniqueName, int tag, b2Body* body, int z) {
    LevelSprite* sprite = LevelSprite::create(uniqueName, tag, pixelsToMeterRatio());
    // The loader's own reference keeps the raw pointers in sprites_ and the lookup maps valid;
    // removeMainLayer gives it back.
    sprite->retain();
    sprite->setBody(body);
    sprites_.push_back(sprite);
    // When a name repeats, the later sprite takes over the map entry, while both stay in sprites_
    // and can be found by tag.
    if (!uniqueName.empty()) spritesByName_[uniqueName] = sprite;
    if (body) {
        // The user data leads from a body to its sprite, while byBody_ also tells dispatch whether
        // the body belongs to this loader.
        body->GetUserData().pointer = reinterpret_cast<uintptr_t>(sprite);
        byBody_[body] = sprite;
        sprite->setPosition(metersToPoints(body->GetPosition()));
        sprite->setRotation(-kDegreesPerRadian * body->GetAngle());
    }
    mainLayer_->addChild(sprite, z);
    return sprite;
}

void LevelLoader::addPicture(LevelSprite* sprite, const LevelFile::Image& image, bool bound) {
    const eng::Vec2 ratio = LevelSettings::sharedInstance().getConvertRatio();
    const float ptm = pixelsToMeterRatio();
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(image.frame);
    const eng::Size size = picture->getContentSize();
    if (image.height > 0 && size.height > 0) {
        // A picture 2 m tall at 32 points per metre with a frame 128 high gets s = 2 * 32 / 128 =
        // 0.5; an aspectScale of 1.5 then makes the x scale 0.75. The height test above keeps this
        // from dividing by zero.
        const float s = image.height * ptm / size.height;
        picture->setScaleX(s * image.aspectScale * ratio.x);
        picture->setScaleY(s * ratio.y);
    } else if (ratio.x != 1 || ratio.y != 1) {
        // With no usable height the frame keeps its own size, so only the convert ratio applies
        // and aspectScale plays no part.
        picture->setScaleX(ratio.x);
        picture->setScaleY(ratio.y);
    }
    picture->setFlipX(image.flip);
    // Adding 0.5 rounds to nearest: 0.5 gives 128 and 1 gives 255. The opacity must already lie in
    // 0 to 1 to fit the byte.
    picture->setOpacity(uint8_t(image.opacity * 255 + 0.5f));
    picture->setRotation(-kDegreesPerRadian * image.angle);
    // A free picture stays at its sprite's origin, because addObjectsToWorld has already put the
    // sprite at the image centre; setting it here too would count the centre twice.
    if (bound) picture->setPosition(image.center.x * ptm * ratio.x, image.center.y * ptm * ratio.y);
    sprite->addChild(picture, image.renderOrder);
}

bool LevelLoader::addObjectsToWorld(b2World* world, eng::Node* layer) {
    if (!valid_ || !world || !layer) return false;
    // Existing bodies mark a round still in the world. Box2D also forbids creating bodies while
    // the world is locked.
    if (!bodies_.empty() || world->IsLocked()) {
        eng::logError("level " + fileName_ + ": objects added twice, or inside a physics step");
        return false;
    }
    const eng::Vec2 r = LevelSettings::sharedInstance().getConvertRatio();
    const b2Vec2 ratio(r.x, r.y);
    const float ptm = pixelsToMeterRatio();
    // Level pixels become points, then metres: 292 / 2 / 32 = 4.5625 m. The convert ratio is not
    // applied to the offset here.
    const b2Vec2 offset(offset_.x / kLevelPixelsPerPoint / ptm, offset_.y / kLevelPixelsPerPoint / ptm);
    // The previous round's sprites go first; they are bodiless by now.
    removeMainLayer();
    if (!bodies_.create(level_, *world, offset, ratio)) return false;
    world_ = world;

    mainLayer_ = eng::Node::create();
    mainLayer_->retain();
    layer->addChild(mainLayer_);

    // A body's sprite sits in the z order of its first picture.
    std::vector<const LevelFile::Image*> firstPicture(level_.bodies.size(), nullptr);
    // Only the first image of each body is kept. The index has no upper check here, so it relies
    // on the parsed level holding valid body indexes.
    for (const LevelFile::Image& image : level_.images)
        if (image.body >= 0 && !firstPicture[size_t(image.body)]) firstPicture[size_t(image.body)] = &image;
    std::vector<LevelSprite*> bodySprites;
    // Sprites are pushed in the order of level_.bodies, so image.body can index bodySprites
    // directly in the next loop.
    for (size_t i = 0; i < level_.bodies.size(); ++i) {
        const LevelFile::Body& b = level_.bodies[i];
        bodySprites.push_back(
            makeSprite(b.uniqueName, b.tag, bodies_.bodies()[i], firstPicture[i] ? firstPicture[i]->renderOrder : 0));
    }
    for (const LevelFile::Image& image : level_.images) {
        if (image.body >= 0) {
            addPicture(bodySprites[size_t(image.body)], image, true);
            continue;
        }
        LevelSprite* free = makeSprite(image.uniqueName, image.tag, nullptr, image.renderOrder);
        // No body carries the ratio and offset for a free picture, so they are applied here, the
        // offset after the ratio. A centre at x = 3 m with ratio 1 and offset 4.5625 m lands at
        // 7.5625 * 32 = 242 points.
        free->setPosition(metersToPoints(b2Vec2(image.center.x * ratio.x, image.center.y * ratio.y) + offset));
        addPicture(free, image, false);
    }
    // bodies_.joints() is read in step with the file's joint list. Joints without a name can't be
    // looked up, and a repeated name keeps the last joint.
    for (size_t i = 0; i < level_.joints.size(); ++i)
        if (!level_.joints[i].uniqueName.empty()) jointsByName_[level_.joints[i].uniqueName] = bodies_.joints()[i];
    return true;
}

LevelSprite* LevelLoader::spriteWithUniqueName(const std::string& name) const {
    auto it = spritesByName_.find(name);
    return it == spritesByName_.end() ? nullptr : it->second;
}

// Finds nothing after removeAllPhysics, which clears this map, whereas sprites can still be found
// until removeMainLayer.
b2Joint* LevelLoader::jointWithUniqueName(const std::string& name) const {
    auto it = jointsByName_.find(name);
    return it == jointsByName_.end() ? nullptr : it->second;
}

std::vector<LevelSprite*> LevelLoader::spritesWithTag(int tag) const {
    std::vector<LevelSprite*> out;
    for (LevelSprite* s : sprites_)
        if (s->getTag() == tag) out.push_back(s);
    return out;
}

bool LevelLoader::hasNames(const std::vector<std::string>& sprites, const std::vector<std::string>& joints,
                           std::string* missing) const {
    std::string fault;
    // Starting with the loader's own error makes both loops below skip their lookups, so that
    // error is what the caller gets.
    if (!valid_) fault = error_;
    for (const std::string& n : sprites)
        if (fault.empty() && !spriteWithUniqueName(n)) fault = "level " + fileName_ + ": no sprite named \"" + n + "\"";
    for (const std::string& n : joints)
        if (fault.empty() && !jointWithUniqueName(n)) fault = "level " + fileName_ + ": no joint named \"" + n + "\"";
    if (fault.empty()) return true;
    // An invalid loader already logged its error during construction, so it isn't logged again.
    if (valid_) eng::logError(fault);
    if (missing) *missing = fault;
    return false;
}

void LevelLoader::useLevelHelperCollisionHandling() {
    if (!world_) return;
    // A Box2D world holds a single contact listener, so this replaces the one set before.
    world_->SetContactListener(this);
    listening_ = true;
}

void LevelLoader::registerBeginOrEndCollisionCallbackBetweenTagA(int tagA, int tagB, const void* owner,
                                                                 ContactCallback callback) {
    // An empty std::function would throw when called, so it is dropped. Registering the same pair
    // twice gives two calls per contact.
    if (callback) callbacks_.push_back({tagA, tagB, owner, std::move(callback)});
}

void LevelLoader::cancelCollisionCallbacks(const void* owner) {
    std::vector<Registration> kept;
    for (Registration& r : callbacks_)
        if (r.owner != owner) kept.push_back(std::move(r));
    callbacks_.swap(kept);
}

bool LevelLoader::removeAllPhysics() {
    if (world_ && world_->IsLocked()) {
        eng::logError("level " + fileName_ + ": physics removed inside a physics step; refused");
        return false;
    }
    // Detaches only if this loader is still the listener, so one installed later by other code
    // stays in place.
    if (world_ && listening_ && world_->GetContactManager().m_contactListener == this)
        world_->SetContactListener(nullptr);
    listening_ = false;
    callbacks_.clear();
    // Box2D reports EndContact for touching bodies as they are destroyed. With the listener and
    // callbacks gone by now, that can't reach game code during teardown.
    bodies_.destroy();
    for (LevelSprite* s : sprites_) s->setBody(nullptr);
    byBody_.clear();
    jointsByName_.clear();
    world_ = nullptr;
    return true;
}

void LevelLoader::removeMainLayer() {
    // If physics removal is refused during a step, the sprites must stay as well, since live
    // bodies still point at them.
    if (!bodies_.empty() && !removeAllPhysics()) return;
    for (LevelSprite* s : sprites_) s->release();
    sprites_.clear();
    spritesByName_.clear();
    if (mainLayer_) {
        mainLayer_->removeFromParent();
        eng::safeRelease(mainLayer_);
    }
}

LevelSprite* LevelLoader::batchSpriteWithName(const std::string& spriteName, const std::string& sheetName,
                                              const std::string& sheetFile) {
    const std::string where = "sprite sheet " + nameOf(sheetFile);
    if (!world_ || !mainLayer_ || world_->IsLocked()) {
        eng::logError(where + ": sprite \"" + spriteName + "\" made before the level is in a world");
        return nullptr;
    }
    // Each sheet file is read once per loader. A failed read is stored as null, so later requests
    // for it return null without reading or logging again.
    auto it = sheets_.find(sheetFile);
    if (it == sheets_.end()) {
        std::unique_ptr<LevelFile> sheet;
        std::optional<std::string> text;
        if (!eng::FileUtils::hasParentSegment(sheetFile)) text = eng::FileUtils::shared()->getFileData(sheetFile);
        std::string error;
        if (!text) {
            eng::logError(where + ": file not found");
        } else {
            sheet = std::make_unique<LevelFile>();
            if (!LevelFile::parse(*text, *sheet, error, nameOf(sheetFile))) {
                eng::logError(error);
                sheet.reset();
            }
        }
        it = sheets_.emplace(sheetFile, std::move(sheet)).first;
    }
    const LevelFile* sheet = it->second.get();
    if (!sheet) return nullptr;
    if (sheet->sheet != sheetName) {
        eng::logError(where + ": holds sheet \"" + sheet->sheet + "\", not \"" + sheetName + "\"");
        return nullptr;
    }
    for (size_t i = 0; i < sheet->bodies.size(); ++i) {
        const LevelFile::Body& b = sheet->bodies[i];
        if (b.uniqueName != spriteName) continue;
        const eng::Vec2 r = LevelSettings::sharedInstance().getConvertRatio();
        // Unlike the level's own bodies, this one gets the convert ratio but no level offset.
        b2Body* body = bodies_.createBody(b, *world_, b2Vec2(r.x, r.y));
        if (!body) return nullptr;
        // The sheet's points per metre is the level's: the sprite is shown at the level's scale.
        int z = 0;
        for (const LevelFile::Image& image : sheet->images)
            if (image.body == int(i)) {
                z = image.renderOrder;
                break;
            }
        // The empty name lets the same sheet entry be made many times without replacing a named
        // sprite; such sprites are found by tag or by the returned pointer.
        LevelSprite* sprite = makeSprite("", b.tag, body, z);
        for (const LevelFile::Image& image : sheet->images)
            if (image.body == int(i)) addPicture(sprite, image, true);
        return sprite;
    }
    eng::logError(where + ": no sprite \"" + spriteName + "\" in sheet \"" + sheetName + "\"");
    return nullptr;
}

void LevelLoader::dispatch(b2Contact* contact, int type) {
    if (callbacks_.empty() || !contact) return;
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    auto ia = byBody_.find(a);
    auto ib = byBody_.find(b);
    // Contacts that involve a body from outside this loader are ignored.
    if (ia == byBody_.end() || ib == byBody_.end()) return;
    LevelSprite* sa = ia->second;
    LevelSprite* sb = ib->second;
    const int ta = sa->getTag(), tb = sb->getTag();
    if (ta == 0 || tb == 0) return;
    // Matched first, called after: a callback may cancel registrations without upsetting the walk.
    std::vector<std::pair<ContactCallback, bool>> matched;
    for (const Registration& r : callbacks_) {
        // With a registration for (1, 2) and a contact whose tags come as 2 and 1, the second
        // branch matches and marks it swapped, so the info still has tag 1 on side A. Equal tags
        // match the first branch only, giving one call.
        if (r.tagA == ta && r.tagB == tb) matched.emplace_back(r.callback, false);
        else if (r.tagA == tb && r.tagB == ta) matched.emplace_back(r.callback, true);
    }
    // The callbacks are copies, so one cancelled by an earlier callback still runs for this
    // contact. The info is rebuilt for each call, so changes to it don't carry over.
    for (auto& m : matched) {
        LevelContactInfo info;
        info.contactType = type;
        info.contact = contact;
        info.bodyA = m.second ? b : a;
        info.bodyB = m.second ? a : b;
        info.spriteA = m.second ? sb : sa;
        info.spriteB = m.second ? sa : sb;
        info.tagA = m.second ? tb : ta;
        info.tagB = m.second ? ta : tb;
        m.first(&info);
    }
}

void LevelLoader::BeginContact(b2Contact* contact) { dispatch(contact, LevelContactInfo::Begin); }

void LevelLoader::EndContact(b2Contact* contact) { dispatch(contact, LevelContactInfo::End); }
