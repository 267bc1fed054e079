#pragma once

#include <QPoint>
#include <nlohmann/json.hpp>

#include "engines/shared/MessageFields.h"
#include "shell/TEngineView.h"

// What lay under a right click, as an engine's page reports it (link, image, selection,
// editable), placed at the point of the screen the click was at.
inline TContextMenuData ContextMenuReport(const nlohmann::json& report, const QPoint& global) {
    TContextMenuData menu;
    menu.globalX = global.x();
    menu.globalY = global.y();
    menu.linkUrl = MessageFields::Text(report, "link");
    menu.imageUrl = MessageFields::Text(report, "image");
    menu.selectedText = MessageFields::Text(report, "selected");
    menu.editable = MessageFields::Flag(report, "editable");
    return menu;
}
