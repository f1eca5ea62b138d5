// The review request of the first generation: yes opens the game's store page.
#include "ui/PopupReview.h"

#include "common/AppPlatform.h"
#include "common/ProductSettings.h"

PopupReview* PopupReview::create() { return eng::createWithInit<PopupReview>(); }

void PopupReview::buttonYes(eng::Node* sender) {
    PopupConfirm::buttonYes(sender);
    AppPlatform::OpenURL(ProductSettings::kStorePageUrl);
}
