// The time every screen change of the game takes.
#pragma once

// The usual scene transition between screens (fade, slide, split rows, fade to a corner), in
// seconds. Popups and pushed helpers that move faster or slower say so where they run.
constexpr float kSceneTransitionSeconds = 0.8f;
