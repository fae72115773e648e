#pragma once
// The fonts of the window layouts, with fallbacks where the designed ones are
// not installed.

#include <QFont>

namespace gryndle {

// "System", bold, 11 pixels: the windows' own font.
QFont SystemFont();

// "MS Sans Serif", regular, 11 pixels: the labels and buttons of the lower half.
QFont SansSerifFont();

} // namespace gryndle
