// Dilution of precision from the directions of the satellites in use: the geometry matrix G has
// one row per satellite, the negated unit line of sight (east, north, up) and a 1 for the clock;
// the diagonal of (G^T G)^-1 gives the DOPs. A 2-D fix holds the height, so its rows lack the up
// component. The precision class is the receiver's letter for a DOP value.
#pragma once
#include <span>

#include "sim/geo.h"

namespace orbiline::sim {

struct Dop {
    bool valid = false;  // false for too few satellites or a degenerate geometry
    double hdop = 0, vdop = 0, pdop = 0, gdop = 0;
};

// Directions are unit vectors in ENU. A 3-D solution needs 4 directions, a 2-D one 3.
Dop compute_dop(std::span<const Vec3> directions, bool three_d);

// Class index 1..17: 1 to 10 for DOP up to 10 (nearest whole number, at least 1), then 11-12,
// 13-15, 16-20, 21-30, 31-50, 51-99 and over 100 as 11 to 17.
int precision_class(double dop);
// "A" for class 1, "B" for class 2, ...
char precision_letter(double dop);

}  // namespace orbiline::sim
