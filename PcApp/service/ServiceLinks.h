#pragma once

#include <string>

class TAppSettings;

// The vendor's and the product's pages the browser menu opens.
namespace ServiceLinks {

// "官网": the product's download page on the service.
std::string OfficialWebsite(const TAppSettings& settings);
// "贴吧": the product's page on the outside bulletin board, the account name percent-encoded
// in the GBK code page as that board expects.
std::string BulletinBoard(const TAppSettings& settings);

}  // namespace ServiceLinks
