// How a host gets the game's application object.
#pragma once

#include <memory>

#include "core/Application.h"

// The game's application object; the host calls it at launch, background and foreground.
std::unique_ptr<eng::Application> createGameApplication();
