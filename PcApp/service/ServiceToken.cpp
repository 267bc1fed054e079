/*
 * Defines the process-wide login token; it is null until a login sets it.
 */
#include "service/ServiceToken.h"

std::shared_ptr<TToken> ServiceToken;
