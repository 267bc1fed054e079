#pragma once

#include <string>
#include <vector>

// Answers a broken deployment, or anyone on the path of a plain-http service address, could
// give the browser's start-up: values nested far deeper than any reply, in each field the
// client reads, huge strings, wrong types, truncated and non-JSON bodies. The tests replay
// them through a real server; the fuzz targets take them as seeds.
struct THostileReply {
    // How far the start-up still gets with this answer.
    enum class TEffect {
        NoLogin,   // the token is refused: offline defaults
        NoLists,   // logged in, the site lists are refused
        NoConfig,  // logged in, the configuration is refused
        Ignored,   // read, and the bad members are left out
    };
    std::string name;    // a test name: letters and digits
    std::string action;  // "Oauth2/access_token", "GeneralApi/GetDomain" or "GeneralApi/GetConfig"
    std::string body;
    TEffect effect;
};

// "[[[…]]]" or {"a":{"a":…1}} nested depth levels deep.
std::string DeepArray(int depth);
std::string DeepObject(int depth);

std::vector<THostileReply> HostileReplies();
