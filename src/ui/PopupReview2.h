// The review request of the second generation: an OK popup that asks the host for its review prompt once hidden.
#pragma once

#include "ui/PopupOk.h"

class PopupReview2 : public PopupOk {
public:
    static PopupReview2* create();
    bool init() override;
    // The host's in-app review prompt; runs whenever the popup has been hidden.
    void showReviewAlert();
};
