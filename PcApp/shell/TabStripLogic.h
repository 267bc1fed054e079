#pragma once

#include <functional>
#include <string>

// The tab strip's geometry and captions, apart from any widget.
namespace TabStripLogic {

constexpr int kTabHeight = 29;
constexpr int kMaxTabWidth = 178;
constexpr int kStripOffset = 56;

// The width of every tab for a page count (two pages have no visible tab), the width of the
// page control and of the window buttons beside it.
int TabWidth(int pageCount, int controlWidth, int controlBoxWidth);
// The new-tab button sits 4 pixels behind the last visible tab.
int NewTabButtonLeft(int pageCount, int tabWidth);
// Below this width a tab has no room for a caption and a close button: an inactive one shows
// its icon alone, in the middle, and is closed from the active place or the keyboard.
constexpr int kNarrowTabWidth = 60;
// The caption as it fits: when its width plus 25 does not fit in (tab width - 19), cut one
// whole character at a time from its end with "…" after what is left ("" when not even that
// fits).
std::string CutCaption(const std::string& caption, int tabWidth,
                       const std::function<int(const std::string&)>& width);
// Whether a tab of this width shows its close button.
bool ShowsClose(int tabWidth, bool active);
// The visible tab under an x position of the strip, or -1.
int VisibleTabAt(int x, int tabWidth, int visibleTabs);

}  // namespace TabStripLogic
