#pragma once

#include <QString>
#include <QWebEngineUrlSchemeHandler>

// Serves the browser's own pages to the Chromium engine from the profile's pages folder, by
// plain file name only. The scheme is registered without local rights, so these pages are
// no more able to read files than a web page is.
class TOwnPagesHandler : public QWebEngineUrlSchemeHandler {
public:
    TOwnPagesHandler(QString folder, QObject* parent);

    // Once per process, before the application object exists.
    static void RegisterScheme();

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString folder_;
};
