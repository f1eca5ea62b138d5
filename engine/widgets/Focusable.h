// What keyboard focus may land on besides menu items and control buttons: a node that reacts to taps of its own.
#pragma once

namespace eng {

// Implemented by touch handlers that are nodes (a tappable sprite). The focus navigator offers
// such a node when acceptsFocus() says so and the touch dispatcher names it as the claimant of
// a tap at its centre, so it must answer TargetedTouchDelegate::wouldClaim as well.
class Focusable {
public:
    virtual ~Focusable() = default;
    virtual bool acceptsFocus() const = 0;
};

} // namespace eng
