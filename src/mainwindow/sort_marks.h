#pragma once

#include <QIcon>

// The grid header's image list: the header image of a sort criterion, drawn as a vector so it
// is sharp at any size and device pixel ratio: image 0 an upward triangle outline (ascending),
// image 1 a downward one (descending). Any other index gives a null icon.
QIcon VST_Header_Images(int headerImage);
