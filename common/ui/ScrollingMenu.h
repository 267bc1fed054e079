#pragma once

class QMenu;

// A menu taller than the screen scrolls, with arrows at its ends, instead of spreading into
// columns across the screen: a list of thousands of favorites stays one readable column.
void MakeScrolling(QMenu* menu);
