// A sprite menu item built from image files or sprite-frame names.
#pragma once

#include <string>

#include "widgets/MenuItemSprite.h"

namespace eng {

// An empty name means no image for that state. A missing image or frame gives an empty
// sprite (the engine warns once), never a failure.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile = "", Callback callback = nullptr);
    static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                     const std::string& disabledFrame = "",
                                                     Callback callback = nullptr);
    template <class Obj, class T, class Arg> static MenuItemImage*
    create(const std::string& normalFile, const std::string& selectedFile, Obj* target, void (T::*member)(Arg*)) {
        MenuItemImage* item = create(normalFile, selectedFile);
        if (item) item->setTarget(target, member);
        return item;
    }
};

} // namespace eng
