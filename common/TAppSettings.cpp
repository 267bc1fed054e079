#include "common/TAppSettings.h"

#include <fstream>

#include "common/Log.h"
#include "common/TextUtils.h"

namespace {

// The built-in defaults. Addresses of the vendor's and outside services are neutral until a
// deployment's file names the real ones; credentials and keys live in the file only.
const std::map<std::string, std::string>& Defaults() {
    static const std::map<std::string, std::string> defaults = {
        {"ServiceBaseUrl", "https://service.quillmere.invalid/"},
        {"ServiceUserType", "T"},
        {"NavigationHomeUrl", "http://nav.quillmere.invalid/"},
        {"DefaultNewsUrl", "http://news.quillmere.invalid/"},
        {"DefaultGameUrl", "http://game.quillmere.invalid/"},
        {"DefaultShoppingUrl", "http://shop.quillmere.invalid/"},
        {"TranslateApiUrl", "http://fanyi.quillmere.invalid/"},
        {"TranslateKeyFrom", "Skerrow"},
        {"BulletinBoardUrl", "http://tieba.quillmere.invalid/"},
        {"BulletinBoardAccount", "Quillmere浏览器"},
        {"SearchEngineHost0", "www.so.com"},
        {"SearchEngineHost1", "www.google.com"},
        {"SearchEngineHost2", "cn.bing.com"},
        {"SearchEngineHost3", "www.baidu.com"},
    };
    return defaults;
}

}  // namespace

TAppSettings::TAppSettings() : values_(Defaults()) {}

void TAppSettings::LoadFor(const std::string& programDir, const std::string& userDataDir) {
    LoadFile(programDir + kFileName);
    LoadFile(userDataDir + kFileName);
}

bool TAppSettings::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    // A deployment's settings are a few lines; a file far beyond that is not one, and reading
    // it whole would hold the start-up.
    in.seekg(0, std::ios::end);
    if (in.tellg() > kMaxFileBytes) {
        WriteLog("settings: " + path + " is larger than 1 MiB and was not read");
        return false;
    }
    in.seekg(0);
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const size_t eq = trimmed.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trim(trimmed.substr(0, eq));
        if (!key.empty()) values_[key] = Trim(trimmed.substr(eq + 1));
    }
    return true;
}

std::string TAppSettings::Value(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}
