#pragma once

#include <string>

// Removes what the install in folder recorded (Fallowby.record): its files, the folders it made
// once they are empty, and the browser as the desktop's default where mimeapps.list still names
// it, giving the user's earlier default back. Nothing else is touched: a file the install did
// not write stays. With removeUserData the user's profile (data and engine caches) goes too.
// The Debian package's folder is refused. Returns "" or the message for the user.
std::string Uninstall(const std::string& folder, bool removeUserData);
