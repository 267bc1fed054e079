/*
 * Picks the sentence that explains a tab's engine from the engine number (1 or 0) and the site's
 * stored entry. When the entry is the user's own choice, the stored date is appended.
 */
#include "shell/chrome/EngineReason.h"

#include <ctime>

namespace EngineReason {
namespace {

std::string Dated(const std::string& text, int64_t storedAt) {
    // A storedAt of 0 or less means no date is known, so the text is returned unchanged. Otherwise
    // it is read as seconds and shown as a local year-month-day in full-width parentheses.
    if (storedAt <= 0) return text;
    const std::time_t when = static_cast<std::time_t>(storedAt);
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return text + "（" + date + "）";
}

}  // namespace

bool HasUserChoice(const TKernelInfo& site) {
    return !site.domain.empty() && !site.forced;
}

std::string Text(int kernel, const TKernelInfo& site) {
    const bool known = !site.domain.empty();
    if (kernel == 1) {
        // For engine 1, a forced entry wins over a stored choice. No entry, or one naming engine
        // 0, means only this tab was switched.
        if (known && site.forced) return "服务要求此网站使用兼容模式";
        if (known && site.kernel == 1) return Dated("你为此网站选择了兼容模式", site.storedAt);
        return "你为这个标签页临时切换到了兼容模式";
    }
    if (known && !site.forced && site.kernel == 0)
        return Dated("你为此网站选择了Chrome内核", site.storedAt);
    // Engine 0 over an entry that names engine 1, forced or not, is a switch of this tab alone.
    if (known && site.kernel == 1) return "你为这个标签页临时切换到了Chrome内核";
    return "默认使用Chrome内核";
}

}  // namespace EngineReason
