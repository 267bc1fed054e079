#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QObject>
#include <QVariant>
#include <functional>
#include <string>

#include "shell/TEngineView.h"

// What both engine bindings do alike to put a page to sleep and wake it: their history objects
// stream the same way, and the page state script answers the same list.

template <typename THistoryObject>
std::string HistoryBytes(const THistoryObject& history) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << history;
    return bytes.toStdString();
}

template <typename THistoryObject>
void LoadHistoryBytes(THistoryObject& history, const std::string& state) {
    QByteArray bytes = QByteArray::fromStdString(state);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> history;
}

// Their history objects also count and step alike (TEngineView::EntryUrl, GoBy).
template <typename THistoryObject>
std::string HistoryEntryUrl(const THistoryObject& history, int offset) {
    const int index = history.currentItemIndex() + offset;
    if (index < 0 || index >= history.count()) return {};
    return history.itemAt(index).url().toString().toStdString();
}

template <typename THistoryObject>
void HistoryGoBy(THistoryObject& history, int offset) {
    const int index = history.currentItemIndex() + offset;
    if (offset != 0 && index >= 0 && index < history.count()) history.goToItem(history.itemAt(index));
}

// The answer of PageStateScript; keepAwake also when the engine knows the page plays sound.
inline TPageState PageStateOf(const QVariant& answer, bool audible) {
    const QVariantList values = answer.toList();
    TPageState state;
    state.keepAwake = audible || values.value(0).toBool();
    state.scrollX = values.value(1).toInt();
    state.scrollY = values.value(2).toInt();
    return state;
}

// The answer of DocumentSourceScript.
inline TDocumentSource DocumentSourceOf(const QVariant& answer) {
    const QVariantList values = answer.toList();
    TDocumentSource source;
    source.charset = values.value(0).toString().toStdString();
    source.declaredInPage = values.value(1).toBool();
    source.contentType = values.value(2).toString().toStdString();
    const QString bytes = values.value(3).toString();
    source.bytes.reserve(static_cast<size_t>(bytes.size()));
    for (const QChar c : bytes) source.bytes.push_back(static_cast<char>(c.unicode() & 0xFF));
    return source;
}

// What both bindings know of the shown page's certificates: a load that started clears it, an
// engine's certificate error marks it, the load's end says whether the page came.
class TCertificateState {
public:
    void Started() { loaded_ = error_ = false; }
    void Finished(bool ok) { loaded_ = ok; }
    void Error() { error_ = true; }
    bool Verified(const QString& scheme) const {
        return scheme == QLatin1String("https") && loaded_ && !error_;
    }

private:
    bool loaded_ = false;
    bool error_ = false;
};

// Runs scroll once, after the view's next finished load (loadFinished of either engine's view).
template <typename TView, typename TSignal>
void ScrollAfterNextLoad(TView* view, TSignal loadFinished, std::function<void()> scroll) {
    auto* once = new QObject(view);
    QObject::connect(view, loadFinished, once, [once, scroll](bool) {
        scroll();
        once->deleteLater();
    });
}
