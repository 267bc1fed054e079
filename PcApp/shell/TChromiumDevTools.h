#pragma once

#include <QPointer>
#include <QWebEngineView>

class TChromium;

// The developer tools of a Chromium view, shown in a view of their own (docked by the shell).
// Deleting it closes them.
class TChromiumDevTools : public QWebEngineView {
public:
    TChromiumDevTools(TChromium* inspected, QWidget* parent);
    ~TChromiumDevTools() override;

private:
    QPointer<QWebEnginePage> inspected_;
};
