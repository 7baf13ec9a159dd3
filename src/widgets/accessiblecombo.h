#pragma once
// Screen-reader interface for the window's combo boxes.

namespace velmora {

// Makes assistive technology read a combo box by its accessible name, with
// its shown entry as its value; Qt's own interface on X11 gives the shown
// entry as the name, which leaves an empty box nameless. Installed once;
// later calls do nothing.
void InstallAccessibleCombos();

} // namespace velmora
