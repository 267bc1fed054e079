#pragma once

#include <functional>
#include <string>

#include "downloads/TDownloadInfo.h"
#include "downloads/TDownloadOffer.h"

class QWidget;
class TConfig;
class TDownloadQueue;

// The new-download path after a page offered a file: the dialog proposes the folder, the
// user accepts, the queue starts the download in the folder chosen.
class TNewDownload {
public:
    // The folder the dialog proposes: the options' folder or the last one used, by the mode;
    // the default folder when that one does not exist.
    static std::string ProposedFolder(uint8_t folderMode, const std::string& optionsFolder,
                                      const std::string& lastFolder,
                                      const std::string& defaultFolder,
                                      const std::function<bool(const std::string&)>& exists);

    // Asks where to save the offer and starts it. True when a download started; the started
    // record (State downloading) is then in started.
    static bool Run(QWidget* owner, const TDownloadOffer& offer, TDownloadQueue& queue,
                    TConfig& config, const std::string& defaultFolder, TDownloadInfo& started);
};
