#pragma once

#include <QString>
#include <vector>

// One black bar of a symbol: its left edge and its width, in units (one unit is a narrow
// element).
struct Code39Bar {
    int Start;
    int Width;
};

// The bars of a Code 39 symbol, built once and drawn by every painter.
struct Code39Symbol {
    std::vector<Code39Bar> Bars;
    // The symbol's width from the first bar's left edge to the last bar's right edge.
    int Units = 0;
    // The characters encoded between the start and stop characters.
    QString Characters;
    // The characters of the text that the symbol leaves out, in their order.
    QString Lost;
    // The mod-43 check character after the encoded characters; none when it was not asked for.
    QString Check;
};

// The width of a wide element in units: the ratio limited to 2.0 .. 3.0, a half rounding to
// the even neighbour; a ratio that is no number counts as 3.0.
int Code39WideUnits(double wideBarRatio);

// The symbol of `text`: start "*", each character of the text that Code 39 can encode, a
// lower-case letter as its capital, with `checkCharacter` the mod-43 check character (the sum of
// the characters' values, 0 to 42 in the table's order, modulo 43), stop "*"; one narrow space
// between characters. A "*" inside the text is left out, as it would read as the end of the
// symbol, and so is every character Code 39 has no pattern for.
Code39Symbol BuildCode39(const QString& text, double wideBarRatio, bool checkCharacter = false);
