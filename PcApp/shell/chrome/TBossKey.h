#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

// The boss key: one key combination, grabbed from the window system for the whole desktop,
// that hides every window of the program (not minimised: gone from the screen and the task
// bar) and shows them again on the next press.
class TBossKey : public QAbstractNativeEventFilter {
public:
    TBossKey();
    ~TBossKey() override;

    // Grabs the stored combination (cfg_key 6) when enabled, releasing the previous one. False
    // with Error() saying why when the key cannot be had (another program holds it, or there is
    // no X11 display).
    bool Register(bool enabled, uint16_t stored);
    void Unregister();
    const QString& Error() const { return error_; }
    bool Hidden() const { return !hidden_.empty(); }
    void Toggle();

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    uint8_t keycode_ = 0;
    uint16_t modifiers_ = 0;
    QString error_;
    std::vector<QPointer<QWidget>> hidden_;
    qint64 lastToggle_ = 0;
};
