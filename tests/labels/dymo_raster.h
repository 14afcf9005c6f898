#pragma once

#include <QByteArray>
#include <QImage>

// The tape a DYMO LabelManager raster stream (the output of raster2dymolm) feeds, as one
// picture: each raster line of the stream is one column, its first pin at the top, printed dots
// black, and every blank line the driver feeds (before, between and after the labels) a white
// column, so that the picture is as long as the tape that comes out. Reads the driver's command
// set: NUL bytes before the first command, tape colour (ESC C n), dot tab (ESC B n: blank bytes
// before a line's data), bytes per line (ESC D n), a raster line (SYN and that many bytes; none
// for a blank line) and the cut (ESC E). `pins` is the head's width in dots. Throws
// std::runtime_error at a byte it does not know, naming its offset.
QImage DecodeDymoRaster(const QByteArray& stream, int pins);
