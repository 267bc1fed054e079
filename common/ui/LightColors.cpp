/*
 * Overwrites a fixed set of palette roles with light backgrounds and dark text in all three colour
 * groups, then sets the result on the widget.
 */
#include "common/ui/LightColors.h"

#include <QPalette>
#include <QWidget>

void UseLightColors(QWidget* widget) {
    const QColor ink(0x20, 0x20, 0x20);
    const QColor faint(0x80, 0x80, 0x80);
    // Starts from the widget's current palette, so roles not set here, such as Highlight, keep
    // their values.
    QPalette light = widget->palette();
    // All three groups are set, so the colours do not change when the window loses focus or a
    // control is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        light.setColor(group, QPalette::Window, QColor(0xf5, 0xf5, 0xf5));
        light.setColor(group, QPalette::Base, Qt::white);
        light.setColor(group, QPalette::AlternateBase, QColor(0xf3, 0xf6, 0xf9));
        light.setColor(group, QPalette::Button, QColor(0xef, 0xef, 0xef));
        light.setColor(group, QPalette::Light, Qt::white);
        light.setColor(group, QPalette::Midlight, QColor(0xe3, 0xe3, 0xe3));
        light.setColor(group, QPalette::Mid, QColor(0xb8, 0xc4, 0xd0));
        light.setColor(group, QPalette::Dark, QColor(0xa0, 0xa0, 0xa0));
        light.setColor(group, QPalette::Shadow, QColor(0x76, 0x76, 0x76));
        for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text,
                                         QPalette::ButtonText, QPalette::BrightText})
            light.setColor(group, text, disabled ? faint : ink);
        light.setColor(group, QPalette::PlaceholderText, faint);
        light.setColor(group, QPalette::Link, QColor(0x1a, 0x5f, 0xb4));
    }
    widget->setPalette(light);
}
