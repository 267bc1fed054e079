#pragma once

#include <string>

// How the browser draws. Without a graphics device the display's OpenGL is an emulation on the
// processor (Mesa's llvmpipe): loading it costs the browser's own process some 40 MiB before
// the first page, and it draws no faster than the engines' own software paths. On such a
// machine the browser draws in software from the start and never loads OpenGL.
class TDrawingMode {
public:
    // Whether the machine has a graphics device OpenGL can drive (a DRM node or the
    // proprietary NVIDIA driver's control node) under that devices folder.
    static bool HasGraphicsDevice(const std::string& devicesDir = "/dev/");

    // Sets this process's environment up before the application object exists; whether the
    // browser draws with OpenGL (without it, the Chromium engine needs kSoftwareSwitch too). A
    // user who chose a drawing path in the environment (QT_XCB_GL_INTEGRATION,
    // QT_QUICK_BACKEND) keeps it.
    static bool Prepare(bool graphicsDevice);
    static constexpr const char* kSoftwareSwitch = "--disable-gpu";
};
