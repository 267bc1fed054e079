#pragma once

class QWidget;

// For a widget whose backgrounds are fixed light colours (a skin, a notice bar, a white
// dialog): it and its children draw dark text on light fields whatever the desktop's theme, so
// that text and background change together and stay readable under a dark palette. Windows
// it opens keep the desktop's colours.
void UseLightColors(QWidget* widget);
