/*
 * Lays out the tab strip as plain functions of counts and pixel widths: one shared tab width, the
 * new-tab button's x, a caption shortened to fit, whether a close button shows, and the tab under
 * an x. Page counts include two pages that are not tabs, so pageCount − 2 tabs are visible.
 */
#include "shell/TabStripLogic.h"

#include "common/TextUtils.h"

namespace TabStripLogic {

int TabWidth(int pageCount, int controlWidth, int controlBoxWidth) {
    const int room = controlWidth - controlBoxWidth - 90;
    // Tabs shrink only once full-width tabs would fill the room. E.g. room 1000 and pageCount 10
    // gives 8 tabs: 8×178 = 1424 ≥ 1000, so each tab is 1000/8 = 125, and never less than 1.
    if (pageCount > 2 && pageCount * kMaxTabWidth - 2 * kMaxTabWidth >= room) {
        return room / (pageCount - 2) < 1 ? 1 : room / (pageCount - 2);
    }
    return kMaxTabWidth;
}

int NewTabButtonLeft(int pageCount, int tabWidth) {
    return kStripOffset + (pageCount - 2) * tabWidth + 4;
}

std::string CutCaption(const std::string& caption, int tabWidth,
                       const std::function<int(const std::string&)>& width) {
    const auto fits = [&](const std::string& text) { return width(text) + 25 <= tabWidth - 19; };
    std::string text = Trim(caption);
    if (fits(text)) return text;
    static const std::string kEllipsis = "\xE2\x80\xA6";  // …
    // Each pass drops one character and tries again with the ellipsis; if nothing fits, the loop
    // empties the text and "" is returned.
    while (!text.empty() && !fits(text + kEllipsis)) {
        // One whole character at a time, never half of a multi-byte one.
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.erase(cut);
    }
    text = Trim(text);
    return text.empty() ? std::string() : text + kEllipsis;
}

bool ShowsClose(int tabWidth, bool active) {
    return active || tabWidth >= kNarrowTabWidth;
}

int VisibleTabAt(int x, int tabWidth, int visibleTabs) {
    // The width check guards the division; x left of the strip or past the last visible tab gives
    // -1.
    if (x < kStripOffset || tabWidth <= 0) return -1;
    const int k = (x - kStripOffset) / tabWidth;
    return k < visibleTabs ? k : -1;
}

}  // namespace TabStripLogic
