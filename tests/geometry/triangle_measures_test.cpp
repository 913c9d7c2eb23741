// Distances and Heron areas: known figures, symmetry of distances, and the degenerate
// triangles (coinciding corners, corners on one line) that must give zero without a NaN.
#include "geometry/triangle_measures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace dunexa {
namespace {

TEST(TriangleMeasures, DistancesAreKnownAndSymmetricToTheBit) {
  EXPECT_EQ(PlanDistance(0, 0, 3, 4), 5.0);
  EXPECT_EQ(SpaceDistance(0, 0, 0, 1, 2, 2), 3.0);
  const double a[3] = {0.1, -7.25, 1e3 / 3.0};
  const double b[3] = {12.7, 0.3, -2.0 / 7.0};
  EXPECT_EQ(std::bit_cast<std::uint64_t>(PlanDistance(a[0], a[1], b[0], b[1])),
            std::bit_cast<std::uint64_t>(PlanDistance(b[0], b[1], a[0], a[1])));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(SpaceDistance(a[0], a[1], a[2], b[0], b[1], b[2])),
            std::bit_cast<std::uint64_t>(SpaceDistance(b[0], b[1], b[2], a[0], a[1], a[2])));
}

TEST(TriangleMeasures, AreasOfKnownTriangles) {
  EXPECT_NEAR(PlanTriangleArea(0, 0, 1, 0, 1, 1), 0.5, 1e-15);
  // Sides 3, 5 and the root of 34 in space; a right triangle of legs 3 and 4 in plan.
  EXPECT_NEAR(SpaceTriangleArea(0, 0, 1, 3, 0, 1, 0, 4, 4), 7.5, 1e-12);
  EXPECT_NEAR(PlanTriangleArea(0, 0, 3, 0, 0, 4), 6.0, 1e-12);
}

TEST(TriangleMeasures, CoincidingCornersGiveExactlyZero) {
  EXPECT_EQ(PlanTriangleArea(2.5, -1, 2.5, -1, 2.5, -1), 0.0);
  EXPECT_EQ(SpaceTriangleArea(2.5, -1, 7, 2.5, -1, 7, 2.5, -1, 7), 0.0);

  // Two equal corners in each of the three pairs of positions.
  struct Case {
    double p[3][3];
  };
  const double u[3] = {0.3, 1.7, 9.1};
  const double v[3] = {-4.4, 2.05, 0.7};
  const Case cases[] = {
      {{{u[0], u[1], u[2]}, {u[0], u[1], u[2]}, {v[0], v[1], v[2]}}},
      {{{u[0], u[1], u[2]}, {v[0], v[1], v[2]}, {u[0], u[1], u[2]}}},
      {{{v[0], v[1], v[2]}, {u[0], u[1], u[2]}, {u[0], u[1], u[2]}}},
  };
  for (const Case& c : cases) {
    const auto& p = c.p;
    EXPECT_EQ(PlanTriangleArea(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]), 0.0);
    EXPECT_EQ(SpaceTriangleArea(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0],
                                p[2][1], p[2][2]),
              0.0);
  }
}

TEST(TriangleMeasures, CollinearCornersGiveZeroAndNeverNaN) {
  // With doubles, the Heron product of these plan corners rounds below zero in some orders.
  const double p[3][2] = {{0, 0}, {0.4, 0.4}, {0.3, 0.3}};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& o : orders) {
    const double plan =
        PlanTriangleArea(p[o[0]][0], p[o[0]][1], p[o[1]][0], p[o[1]][1], p[o[2]][0], p[o[2]][1]);
    EXPECT_FALSE(std::isnan(plan));
    EXPECT_GE(plan, 0.0);
    EXPECT_LT(plan, 1e-8);
    const double space = SpaceTriangleArea(p[o[0]][0], p[o[0]][1], 0.0, p[o[1]][0], p[o[1]][1], 0.0,
                                           p[o[2]][0], p[o[2]][1], 0.0);
    EXPECT_FALSE(std::isnan(space));
    EXPECT_GE(space, 0.0);
    EXPECT_LT(space, 1e-8);
  }
}

}  // namespace
}  // namespace dunexa
