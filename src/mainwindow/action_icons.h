#pragma once

#include <QIcon>

// The window's image list: the picture of an action or button by its image index, drawn as
// vector shapes so it is sharp at 16 and 32 pixels and at any device pixel ratio:
// 0 a page with a green plus, 1 a page with a blue pencil, 2 a page with a red minus,
// 3 a page with a tick, 4 a magnifier, 5 two circling arrows, 6 a circle with a red cross,
// 9 a red disc with a white cross. Indexes without a picture give a null icon.
QIcon ImageList(int imageIndex);
