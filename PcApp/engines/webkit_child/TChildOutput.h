#pragma once

#include <QPointer>
#include <nlohmann/json.hpp>
#include <string>

class QWebView;
class TChildSession;

// What a page of the compatibility engine's process gives out on the browser's request: its
// HTML, a print (a PDF's bytes for the browser to write, or onto a printer), the pages of a
// print preview as pictures, the whole document as a picture, and its source for the
// character-set check. Each answer goes back under the request's number.
class TChildOutput {
public:
    TChildOutput(TChildSession& session, QWebView* view);

    void Handle(int page, const nlohmann::json& message);

private:
    bool Print(const nlohmann::json& settings, std::string& pdf);
    std::string WholePage();
    void Source(int page, int64_t req, bool fetch);

    TChildSession& session_;
    QPointer<QWebView> view_;
};
