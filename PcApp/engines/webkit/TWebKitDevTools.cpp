/*
 * Makes an inspector page in the inspected page's process, attached there like any other page, and
 * embeds its window in a widget. The object is parented to that widget, so deleting the widget
 * deletes the inspector and detaches its page. Every request from its page gets an empty answer,
 * and its embedded window is released when the process goes.
 */
#include "engines/webkit/TWebKitDevTools.h"

#include "engines/embed/TForeignView.h"
#include "engines/shared/MessageFields.h"
#include "engines/shared/WebKitMessages.h"

namespace M = WebKitMessages;
using MessageFields::Int;
using MessageFields::Text;

TWebKitDevTools::TWebKitDevTools(TWebKitProcess& process, int inspectedPage, QWidget* parent)
    : QObject(nullptr), process_(&process), view_(new TForeignView(parent)) {
    view_->setObjectName(QStringLiteral("CompatibilityInspector"));
    // It lives as long as its widget.
    setParent(view_);
    // Attach gives the inspector its own page number; kOpen then makes that page and names the
    // inspected page.
    page_ = process.Attach(this);
    process.Send({{"t", M::kOpen}, {"page", page_}, {"inspects", inspectedPage}});
}

TWebKitDevTools::~TWebKitDevTools() {
    if (process_) process_->Detach(page_);
}

void TWebKitDevTools::Handle(const nlohmann::json& m, const std::string&) {
    if (Text(m, "t") != M::kWindow) return;
    // As for a view: once embedded, the process is told the widget's size so it can show the page.
    view_->Embed(static_cast<unsigned long>(Int(m, "xid")), [this] {
        if (process_)
            process_->Send({{"t", M::kShow},
                            {"page", page_},
                            {"width", view_->width()},
                            {"height", view_->height()}});
    });
}

void TWebKitDevTools::HandleRequest(const nlohmann::json& m) {
    // Every request is answered with an empty value so the process does not wait on it.
    if (process_) process_->Answer(Int(m, "req"), {});
}

void TWebKitDevTools::ProcessStateChanged() {
    if (process_ && process_->State() == TWebKitProcess::TState::Gone) view_->Release();
}
