#pragma once

#include <memory>

#include "service/ServiceTypes.h"

// The token of the start-up login, shared by every later service call; null while no login
// has produced one. Set and read on the UI thread only.
extern std::shared_ptr<TToken> ServiceToken;
