#include "common/ui/TQtMessageTarget.h"

#include <QCoreApplication>

void TQtMessageTarget::Post(TMessage message) {
    // QPointer is only a hint across threads; the receivers live as long as the main window,
    // which outlives every worker that posts to it.
    if (!receiver_) return;
    QCoreApplication::postEvent(receiver_, new TQtMessageEvent(std::move(message)));
}

bool TQtMainThreadInvoker::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(WM_SYNCHRONIZE)) {
        RunSyncCall(static_cast<TQtMessageEvent*>(e)->Message());
        return true;
    }
    return QObject::event(e);
}

bool TMessageInbox::event(QEvent* e) {
    if (e->type() >= QEvent::User) {
        handler_(static_cast<TQtMessageEvent*>(e)->Message());
        return true;
    }
    return QObject::event(e);
}
