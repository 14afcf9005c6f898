#pragma once

#include <QIcon>

// The header image of a sort criterion, drawn as a vector so it is sharp at any size and
// device pixel ratio: image 0 an upward triangle outline (ascending), image 1 a downward one
// (descending). Any other index gives a null icon.
QIcon SortMarkImage(int headerImage);
