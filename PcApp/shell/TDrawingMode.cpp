/*
 * Looks for a graphics device node. When there is none and the user chose no drawing path, it
 * switches Qt to software drawing through the environment.
 */
#include "shell/TDrawingMode.h"

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>

bool TDrawingMode::HasGraphicsDevice(const std::string& devicesDir) {
    std::error_code error;
    const std::filesystem::path devices(devicesDir);
    if (std::filesystem::exists(devices / "nvidiactl", error)) return true;
    // A missing dri folder sets error and yields no entries instead of throwing; names starting
    // with card or renderD count.
    for (const auto& entry : std::filesystem::directory_iterator(devices / "dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
}

bool TDrawingMode::Prepare(bool graphicsDevice) {
    if (graphicsDevice || qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") ||
        qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return true;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    qputenv("QT_QUICK_BACKEND", "software");
    return false;
}
