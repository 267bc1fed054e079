#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

#include "common/TProfile.h"
#include "shell/TFormMain.h"
#include "support/TTempDir.h"

// Lets the event loop run until the condition holds or the time runs out.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Answers the next modal window the program shows (a message box, a dialog) as soon as it is
// up; the program itself sits in that window's loop meanwhile.
inline void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start(20);
}

// Clicks the button with this caption in a window.
inline bool ClickButton(QWidget* window, const QString& caption) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text() == caption) {
            button->click();
            return true;
        }
    }
    return false;
}

// A main window in a temporary profile whose service address answers nothing (offline start
// with a short pause between attempts), unless a test points it elsewhere.
class ShellFixture : public ::testing::Test {
protected:
    TShellContext Context(TEngineFactory* engines, std::vector<std::string> arguments = {}) {
        TShellContext context;
        context.profile = TProfile::Resolve(SKR_PROGRAM_DIR, profileDir.Path() + "profile");
        context.settings.Set("ServiceBaseUrl", serviceUrl);
        context.settings.Set("ServiceRetryPauseMs", "10");
        context.settings.Set("NavigationHomeUrl", "http://nav.test/");
        context.engines = engines;
        context.arguments = std::move(arguments);
        return context;
    }
    std::string DatabasePath() const { return profileDir.Path() + "profile/dat/data.dat"; }

    TTempDir profileDir;
    std::string serviceUrl = "http://127.0.0.1:1/";
};
