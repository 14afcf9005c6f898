#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

// The pictures a Brother P-touch raster stream prints, one per page: each raster line of the
// stream is one column of the picture, its first pin at the top, printed dots black. Reads the
// driver's command set: invalidate (NUL), initialise (ESC @), the ESC i settings (media
// information z, mode M, advanced mode K, margin d, raster mode R, auto cut A, cut every a,
// print information c), compression (M), raster lines (G and g, TIFF PackBits when compression
// is on), zero lines (Z), and the page ends (FF, and Control-Z after the last page). Throws
// std::runtime_error at a byte it does not know, naming its offset.
std::vector<QImage> DecodePtouchRaster(const QByteArray& stream);
