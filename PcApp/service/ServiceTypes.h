#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "common/TimeUtils.h"

// One request field; a list's order is the order on the wire.
struct TParam {
    std::string Name;
    std::string Value;
};
using TParamList = std::vector<TParam>;

// The service's access token. Only AccessToken is used: there is no refresh.
struct TToken {
    std::string AccessToken;
    std::string RefreshToken;
    TDateTime ExpiresAt = 0;
};

// The one error the service client raises.
class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
