// The review request of the first generation: yes opens the game's store page.
#pragma once

#include "ui/PopupConfirm.h"

class PopupReview : public PopupConfirm {
public:
    // The game's page in the store (a product setting).
    static const char* const kStorePageUrl;

    static PopupReview* create();
    void buttonYes(eng::Node* sender) override;
};
