// The review request of the first generation: yes opens the game's store page.
#pragma once

#include "ui/PopupConfirm.h"

class PopupReview : public PopupConfirm {
public:
    static PopupReview* create();
    void buttonYes(eng::Node* sender) override;
};
