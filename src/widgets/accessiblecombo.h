#pragma once
// Screen-reader interface for the window's combo boxes.

namespace velmora {

// Makes assistive technology read a combo box by its accessible name, with its
// shown entry as its value. (Qt's own interface on X11
// reports the entry as the name, so an empty box had none.) Installed once;
// later calls do nothing.
void InstallAccessibleCombos();

} // namespace velmora
