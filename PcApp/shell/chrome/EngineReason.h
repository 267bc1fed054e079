#pragma once

#include <string>

#include "store/TDomainKernel.h"

// Why a tab shows its page in its engine (1 the compatibility engine, 0 Chromium), given its
// site's entry of the per-site store: the user's stored choice (with its date), the service's
// list, a switch of this tab only, or the default.
namespace EngineReason {

std::string Text(int kernel, const TKernelInfo& site);
// Whether there is a choice of the user's to forget.
bool HasUserChoice(const TKernelInfo& site);

}  // namespace EngineReason
