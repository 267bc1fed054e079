#pragma once

#include "engines/webkit_child/TBodyReply.h"

class TChildSession;

// A local file a page shows (file://): this process cannot read the user's files, so it asks
// the browser, which reads it only from a folder the user opened a file of in the tab.
class TFileReply : public TBodyReply {
public:
    TFileReply(const QNetworkRequest& request, TChildSession& session, QObject* parent);

    // The browser's answer: the file's bytes, or a refusal.
    void Deliver(bool ok, const std::string& bytes);
};
