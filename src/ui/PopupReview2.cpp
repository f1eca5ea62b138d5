// The review request of the second generation: an OK popup that asks the host for its review prompt once hidden.
#include "ui/PopupReview2.h"

#include "common/AppPlatform.h"

PopupReview2* PopupReview2::create() { return eng::createWithInit<PopupReview2>(); }

bool PopupReview2::init() {
    if (!PopupOk::init()) return false;
    setHideCallback(this, &PopupReview2::showReviewAlert);
    return true;
}

void PopupReview2::showReviewAlert() { AppPlatform::ShowReviewAlert(); }
