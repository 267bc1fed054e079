#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>

#include "common/TMessageTarget.h"

// The event that carries a posted message; its type is the message number.
class TQtMessageEvent : public QEvent {
public:
    explicit TQtMessageEvent(TMessage message)
        : QEvent(static_cast<QEvent::Type>(message.id)), message_(std::move(message)) {}
    TMessage& Message() { return message_; }

private:
    TMessage message_;
};

// Posts messages as TQtMessageEvents to a QObject, which handles them in its event() on its
// own thread. A receiver that is gone drops the message (and frees its payload).
class TQtMessageTarget : public TMessageTarget {
public:
    explicit TQtMessageTarget(QObject* receiver) : receiver_(receiver) {}
    using TMessageTarget::Post;
    void Post(TMessage message) override;

private:
    QPointer<QObject> receiver_;
};

// A receiver that hands every message posted to it to a handler, for a class that is no
// QObject of its own.
class TMessageInbox : public QObject {
public:
    explicit TMessageInbox(std::function<void(TMessage&)> handler) : handler_(std::move(handler)) {}
    bool event(QEvent* e) override;

private:
    std::function<void(TMessage&)> handler_;
};

// A receiver on the main thread that runs WM_SYNCHRONIZE jobs for TCommonThread.
class TQtMainThreadInvoker : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* e) override;
};
