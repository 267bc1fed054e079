#pragma once

#include "tools/ProxySetting.h"

// Gives the proxy setting to the program's network stack, which both engines follow: the
// compatibility engine for each request, Chromium from its next connection on.
void ApplyProxy(const TProxySetting& setting);
