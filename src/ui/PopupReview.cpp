// The review request of the first generation: yes opens the game's store page.
#include "ui/PopupReview.h"

#include "app/AppPlatform.h"

const char* const PopupReview::kStorePageUrl = "https://play.google.com/store/apps/details?id=jp.quorbelstane.app.pindol";

PopupReview* PopupReview::create() { return eng::createWithInit<PopupReview>(); }

void PopupReview::buttonYes(eng::Node* sender) {
    PopupConfirm::buttonYes(sender);
    AppPlatform::OpenURL(kStorePageUrl);
}
