#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Chromium's windows on the X server: no protocol call names the X window of a page's window,
// so the browser looks for the windows of its Chromium process (its pid, the class it was
// started with) among the screen's, wherever the window manager holds them.
namespace ChromiumWindows {

// Chromium's windows of pages (its leader window left out), by X id.
std::vector<unsigned long> Of(pid_t pid, const std::string& windowClass);

// The window is one of Chromium's windows of pages.
bool IsPage(unsigned long window, pid_t pid, const std::string& windowClass);

// The window is a child of the root (no window manager's frame, no window of the browser's).
bool OnDesktop(unsigned long window);

// Puts the window below every other on the desktop: behind the browser's windows.
void Lower(unsigned long window);

// Puts a window of Chromium's where nobody sees it, whatever the window manager makes of a
// minimized window (some show it anyway): into a window of the browser's that is never shown.
void Park(unsigned long window);

}  // namespace ChromiumWindows
