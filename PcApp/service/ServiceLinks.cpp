/*
 * Builds the menu's links by joining the settings' base addresses directly to fixed paths; the
 * bulletin-board account is turned into GB18030 before it is percent-encoded.
 */
#include "service/ServiceLinks.h"

#include "common/TAppSettings.h"
#include "common/TextUtils.h"
#include "common/UrlUtils.h"

namespace ServiceLinks {

std::string OfficialWebsite(const TAppSettings& settings) {
    return settings.Value("ServiceBaseUrl") + "home/index.php?s=/Index/down1";
}

std::string BulletinBoard(const TAppSettings& settings) {
    return settings.Value("BulletinBoardUrl") + "home/main?un=" +
           EncodeQueryText(Utf8ToGb18030(settings.Value("BulletinBoardAccount"))) + "&fr=index";
}

}  // namespace ServiceLinks
