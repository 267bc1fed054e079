#pragma once

// Helpers for tests of windows: waiting on the event loop, answering modal windows, clicking
// by caption, and saving what a user sees into the test output folder (SKR_TEST_OUTPUT, set
// by the test target).

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>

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

#ifdef SKR_TEST_OUTPUT
inline void SaveShot(const QImage& shot, const QString& name) {
    const QString folder = QStringLiteral(SKR_TEST_OUTPUT);
    QDir().mkpath(folder);
    shot.save(folder + "/" + name);
}

inline void SaveShot(QWidget* window, const QString& name) {
    SaveShot(window->grab().toImage(), name);
}
#endif
