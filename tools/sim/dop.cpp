/*
 * Adds each satellite's row straight into G^T G, so the full geometry matrix is never stored, then
 * inverts that small square matrix in place and reads the DOPs off its diagonal. Too few
 * directions or a failed inversion give a default Dop, whose zeros would map to class 1, so valid
 * has to be checked before a value goes to the class functions.
 */
#include "sim/dop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace orbiline::sim {

namespace {

constexpr int kMax = 4;
using Matrix = std::array<std::array<double, kMax>, kMax>;

// Inverts the leading n x n block in place by Gauss-Jordan with partial pivoting.
bool invert(Matrix& m, int n) {
    Matrix inv{};
    for (int i = 0; i < n; ++i) inv[i][i] = 1;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        // The limit is absolute, not relative to the matrix. A column without a usable pivot means
        // dependent rows, such as the same direction repeated; m is left half reduced then and
        // must not be read.
        if (std::abs(m[pivot][col]) < 1e-9) return false;
        std::swap(m[pivot], m[col]);
        std::swap(inv[pivot], inv[col]);
        const double d = m[col][col];
        for (int c = 0; c < n; ++c) m[col][c] /= d, inv[col][c] /= d;
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            // Copied first, because the loop below turns m[r][col] into 0 while the factor is
            // still needed.
            const double f = m[r][col];
            for (int c = 0; c < n; ++c) m[r][c] -= f * m[col][c], inv[r][c] -= f * inv[col][c];
        }
    }
    m = inv;
    return true;
}

}  // namespace

Dop compute_dop(std::span<const Vec3> directions, bool three_d) {
    const int n = three_d ? 4 : 3;
    if (static_cast<int>(directions.size()) < n) return {};
    Matrix normal{};
    for (const Vec3& d : directions) {
        const std::array<double, kMax> row = three_d ? std::array<double, kMax>{-d.x, -d.y, -d.z, 1}
                                                     : std::array<double, kMax>{-d.x, -d.y, 1, 0};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) normal[i][j] += row[i] * row[j];
    }
    if (!invert(normal, n)) return {};
    Dop dop;
    dop.valid = true;
    // Indexes 0 and 1 are east and north. Index 2 is up in 3-D but the clock in 2-D, so a 2-D fix
    // has vdop 0 and pdop equal to hdop.
    dop.hdop = std::sqrt(normal[0][0] + normal[1][1]);
    dop.vdop = three_d ? std::sqrt(normal[2][2]) : 0;
    dop.pdop = std::sqrt(normal[0][0] + normal[1][1] + (three_d ? normal[2][2] : 0));
    double trace = 0;
    for (int i = 0; i < n; ++i) trace += normal[i][i];
    dop.gdop = std::sqrt(trace);
    return dop;
}

int precision_class(double dop) {
    // Under the default rounding mode halves go to the even number: 10.5 becomes 10 and stays
    // class 10, while 10.6 becomes 11 and falls in the first band.
    const double whole = std::max(1.0, std::nearbyint(dop));
    if (whole <= 10) return static_cast<int>(whole);
    constexpr std::array<std::pair<double, int>, 6> kBands{
        {{12, 11}, {15, 12}, {20, 13}, {30, 14}, {50, 15}, {99, 16}}};
    for (const auto& [top, index] : kBands)
        if (whole <= top) return index;
    return 17;
}

char precision_letter(double dop) {
    return static_cast<char>('A' + precision_class(dop) - 1);
}

}  // namespace orbiline::sim
