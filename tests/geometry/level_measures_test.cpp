// Cut and fill of one face against a level: faces worked out by hand, the identity with the face
// volume over random faces, and random triangles against a numerical integration on a fine
// grid of small triangles, within the grid's error bound.
#include "geometry/level_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "dxf/face_record.h"
#include "geometry/face_measures.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using test::Face;

FaceRecord Triangle(Vertex p1, Vertex p2, Vertex p3) { return Face(p1, p2, p3, p3); }

double VolumeAt(const FaceRecord& f, double level) {
  return FaceVolume(level, f.P1.X, f.P1.Y, f.P1.Z, f.P2.X, f.P2.Y, f.P2.Z, f.P3.X, f.P3.Y, f.P3.Z,
                    f.P4.X, f.P4.Y, f.P4.Z);
}

double PlanAreaOf(const FaceRecord& f) {
  return FaceHorizArea(f.P1.X, f.P1.Y, f.P2.X, f.P2.Y, f.P3.X, f.P3.Y, f.P4.X, f.P4.Y);
}

TEST(LevelMeasures, FacesWorkedOutByHand) {
  const struct {
    const char* what;
    FaceRecord face;
    double level;
    double cut, fill, above, below;
    bool crosses;
  } cases[] = {
      // Plan area 8, one corner 3 above, two 1 below: cut 8 * 27 / (3 * 4 * 4) = 4.5; the part
      // above is the triangle cut at 3/4 of both edges, 8 * 9/16 = 4.5 of plan; fill = cut -
      // 8 * (3 - 1 - 1) / 3.
      {"one corner above", Triangle({0, 0, 3}, {4, 0, -1}, {0, 4, -1}), 0, 4.5, 4.5 - 8.0 / 3.0,
       4.5, 3.5, true},
      // The same 100 higher, against a level of 100.
      {"one corner above a level of 100", Triangle({0, 0, 103}, {4, 0, 99}, {0, 4, 99}), 100, 4.5,
       4.5 - 8.0 / 3.0, 4.5, 3.5, true},
      // Plan area 18, one corner 2 below, two 1 above: fill 18 * 8 / (3 * 3 * 3) = 16/3, and as
      // the mean height is 0, the cut is the same; below, 18 * (2/3)^2 = 8 of plan.
      {"two corners above", Triangle({0, 0, -2}, {6, 0, 1}, {0, 6, 1}), 0, 16.0 / 3.0, 16.0 / 3.0,
       10, 8, true},
      // Plan area 2; P2 on the level, the line from it to the middle of P1-P3 halves the plan:
      // cut 1 * 2 / 3 above, fill the same below.
      {"a corner on the level, one above, one below", Triangle({0, 0, 2}, {2, 0, 0}, {0, 2, -2}), 0,
       2.0 / 3.0, 2.0 / 3.0, 1, 1, true},
      // A corner on the level lies on neither side: nothing below, and the face does not cross.
      {"a corner on the level, two above", Triangle({0, 0, 0}, {3, 0, 3}, {0, 3, 3}), 0, 9, 0, 4.5,
       0, false},
      // A planar square rising from 1 below to 1 above: each half a triangular prism of 1/4.
      {"a planar square crossing", Face({0, 0, -1}, {1, 0, -1}, {1, 1, 1}, {0, 1, 1}), 0, 0.25,
       0.25, 0.5, 0.5, true},
      // The warped square of the face measures at 1/2: each crossing triangle of plan 1/2 has its
      // lone corner 1/2 from the level and the others 1/2 beyond it: cut 1/48. Along P1-P3 two
      // of them, along P2-P4 one: cut (2/48 + 1/48) / 2 = 1/32; fill = cut - (1/4 - 1/2). Plan
      // above, along P1-P3: two triangles of 1/2 * 1/4.
      {"a warped square", Face({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}), 0.5, 1.0 / 32.0,
       1.0 / 32.0 + 0.25, 0.25, 0.75, true},
      {"a flat square above", Face({0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}), 0, 2, 0, 1, 0,
       false},
      {"a flat square below", Face({0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1}), 0, 0, 1, 0, 1,
       false},
      // Lying on the level, a face is on neither side: no plan area above or below.
      {"a flat square on the level", Face({0, 0, 7}, {1, 0, 7}, {1, 1, 7}, {0, 1, 7}), 7, 0, 0, 0,
       0, false},
      // Upright across the level: no plan, so no volume, though its corners lie on both sides.
      {"a vertical face", Triangle({0, 0, -1}, {2, 2, -1}, {1, 1, 5}), 0, 0, 0, 0, 0, true},
      {"a face that is a point", Face({1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}), 0, 0, 0, 0, 0,
       false},
      {"a face that is a line across the level", Face({0, 0, -1}, {1, 1, 1}, {1, 1, 1}, {0, 0, -1}),
       0, 0, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelMeasures m = MeasureFaceAtLevel(c.face, c.level);
    EXPECT_NEAR(m.Cut, c.cut, 1e-9);
    EXPECT_NEAR(m.Fill, c.fill, 1e-9);
    EXPECT_NEAR(m.PlanAbove, c.above, 1e-9);
    EXPECT_NEAR(m.PlanBelow, c.below, 1e-9);
    EXPECT_EQ(m.Crosses, c.crosses);
    EXPECT_GE(m.Cut, 0.0);
    EXPECT_GE(m.Fill, 0.0);
    EXPECT_GE(m.PlanAbove, 0.0);
    EXPECT_GE(m.PlanBelow, 0.0);
    // Nothing on a side where no corner lies, exactly.
    if (!c.crosses && c.fill == 0) {
      EXPECT_EQ(m.Fill, 0.0);
    }
    if (!c.crosses && c.cut == 0) {
      EXPECT_EQ(m.Cut, 0.0);
    }
  }
}

TEST(LevelMeasures, HeightsWhoseDifferencesDoNotFitARealGiveNoFigure) {
  // 1e308 above and 1e308 below: the height across the face is beyond every real.
  const LevelMeasures m = MeasureFaceAtLevel(Triangle({0, 0, 1e308}, {1, 0, -1e308}, {0, 1, 0}), 0);
  EXPECT_FALSE(std::isfinite(m.Cut) && std::isfinite(m.Fill) && std::isfinite(m.PlanAbove) &&
               std::isfinite(m.PlanBelow));
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Random faces of every kind: quadrilaterals warped or not, triangles, parallelograms, faces
// with corners on the level, faces wholly on one side.
FaceRecord RandomFace(std::mt19937_64& random, int kind, double level) {
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  std::uniform_real_distribution<double> height(-10.0, 10.0);
  Vertex p[4];
  for (Vertex& v : p) v = {coordinate(random), coordinate(random), level + height(random)};
  switch (kind) {
    case 1:  // a triangle
      p[3] = p[2];
      break;
    case 2:  // a planar parallelogram
      p[3] = {p[0].X + p[2].X - p[1].X, p[0].Y + p[2].Y - p[1].Y, p[0].Z + p[2].Z - p[1].Z};
      break;
    case 3:  // two corners on the level
      p[1].Z = level;
      p[3].Z = level;
      break;
    case 4:  // wholly above, a corner on the level
      for (Vertex& v : p) v.Z = level + std::fabs(v.Z - level);
      p[2].Z = level;
      break;
    case 5:  // wholly below
      for (Vertex& v : p) v.Z = level - std::fabs(v.Z - level);
      break;
    default:
      break;
  }
  return Face(p[0], p[1], p[2], p[3]);
}

TEST(LevelMeasures, CutLessFillIsTheVolumeWithTheLevelAsDatum) {
  std::mt19937_64 random(1717);
  std::uniform_real_distribution<double> level_of(-300.0, 300.0);
  std::uniform_int_distribution<int> kind_of(0, 5);
  for (int n = 0; n < 20000; ++n) {
    const int kind = kind_of(random);
    const double level = level_of(random);
    const FaceRecord face = RandomFace(random, kind, level);
    const LevelMeasures m = MeasureFaceAtLevel(face, level);
    const double volume = VolumeAt(face, level);
    const double plan = PlanAreaOf(face);
    // Rounding: a few units in the last place of the largest term.
    const double scale = m.Cut + m.Fill + plan * 10.0;
    ASSERT_NEAR(m.Cut - m.Fill, volume, 1e-12 * scale) << n;
    ASSERT_NEAR(m.PlanAbove + m.PlanBelow, plan, 1e-12 * plan) << n;
    if (kind == 1 || kind == 2) {
      // A planar face: the plan area times the mean height over the level. The plan area is
      // the one the cuts take, the mean of the two diagonals' (Heron's formula rounds each
      // triangle by itself, and a thin one noticeably).
      const FacePlan p = MeasureFacePlan(face);
      const double cut_plan = ((p.A123 + p.A341) + (p.A234 + p.A412)) / 2.0;
      const double mean = kind == 1 ? (face.P1.Z + face.P2.Z + face.P3.Z) / 3.0
                                    : (face.P1.Z + face.P2.Z + face.P3.Z + face.P4.Z) / 4.0;
      ASSERT_NEAR(m.Cut - m.Fill, cut_plan * (mean - level), 1e-11 * scale) << n;
    }
    const bool above =
        face.P1.Z > level || face.P2.Z > level || face.P3.Z > level || face.P4.Z > level;
    const bool below =
        face.P1.Z < level || face.P2.Z < level || face.P3.Z < level || face.P4.Z < level;
    ASSERT_EQ(m.Crosses, above && below) << n;
    if (!below) {
      // On or above the level: no fill at all, and the cut is the face volume, bit for bit.
      ASSERT_EQ(Bits(m.Fill), Bits(0.0)) << n;
      ASSERT_EQ(Bits(m.PlanBelow), Bits(0.0)) << n;
      ASSERT_EQ(Bits(m.Cut), Bits(volume)) << n;
      ASSERT_EQ(Bits(m.PlanAbove), Bits(plan)) << n;
    }
    if (!above) {
      ASSERT_EQ(Bits(m.Cut), Bits(0.0)) << n;
      ASSERT_EQ(Bits(m.PlanAbove), Bits(0.0)) << n;
      ASSERT_EQ(Bits(m.Fill), Bits(-volume)) << n;
    }
  }
}

bool SameBits(const LevelMeasures& a, const LevelMeasures& b) {
  return Bits(a.Cut) == Bits(b.Cut) && Bits(a.Fill) == Bits(b.Fill) &&
         Bits(a.PlanAbove) == Bits(b.PlanAbove) && Bits(a.PlanBelow) == Bits(b.PlanBelow) &&
         a.Crosses == b.Crosses;
}

TEST(LevelMeasures, MeasureFaceAtLevelGivesTheBitsOfTheReference) {
  std::mt19937_64 random(1718);
  std::uniform_real_distribution<double> level_of(-300.0, 300.0);
  std::uniform_int_distribution<int> kind_of(0, 5);
  for (int n = 0; n < 20000; ++n) {
    const double level = level_of(random);
    const FaceRecord face = RandomFace(random, kind_of(random), level);
    const FacePlan plan = MeasureFacePlan(face);
    // The face at its level, and at levels below and above every corner.
    for (const double at : {level, level - 11.0, level + 11.0}) {
      ASSERT_TRUE(
          SameBits(MeasureFaceAtLevel(face, plan, at), MeasureFaceAtLevelByParts(face, plan, at)))
          << n;
    }
  }
}

// The integrals over a triangle, numerically: the triangle cut into n * n congruent small
// triangles, each taken at its centroid. Over a small triangle the level does not cross the
// height is linear, so the centroid rule is exact there; over one it crosses, max(0, h) and the
// indicator of h > 0 are off by at most the gradient times the small triangle's diameter, and
// by its area. The bound counts those crossed small triangles.
struct Integrated {
  double cut = 0, fill = 0, above = 0, below = 0;
  double volume_bound = 0, area_bound = 0;
};

Integrated IntegrateOnAGrid(const Vertex& a, const Vertex& b, const Vertex& c, double level,
                            int n) {
  const double ux = (b.X - a.X) / n, uy = (b.Y - a.Y) / n, uh = (b.Z - a.Z) / n;
  const double vx = (c.X - a.X) / n, vy = (c.Y - a.Y) / n, vh = (c.Z - a.Z) / n;
  const double cross = ux * vy - uy * vx;
  const double small_area = std::fabs(cross) / 2.0;
  // The plan gradient of the height: h = a.Z + i * uh + j * vh at a + i * u + j * v.
  const double gx = (uh * vy - vh * uy) / cross;
  const double gy = (vh * ux - uh * vx) / cross;
  const double gradient = std::hypot(gx, gy);
  const double diameter =
      std::max({std::hypot(ux, uy), std::hypot(vx, vy), std::hypot(ux - vx, uy - vy)});
  Integrated r;
  auto height = [&](double i, double j) { return a.Z - level + i * uh + j * vh; };
  auto take = [&](double h1, double h2, double h3) {
    const double h = (h1 + h2 + h3) / 3.0;
    r.cut += std::max(0.0, h) * small_area;
    r.fill += std::max(0.0, -h) * small_area;
    if (h > 0) r.above += small_area;
    if (h < 0) r.below += small_area;
    const bool crossed = std::max({h1, h2, h3}) > 0 && std::min({h1, h2, h3}) < 0;
    if (crossed) {
      r.volume_bound += gradient * diameter * small_area;
      r.area_bound += small_area;
    }
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; i + j < n; ++j) {
      take(height(i, j), height(i + 1, j), height(i, j + 1));
      if (i + j + 1 < n) take(height(i + 1, j), height(i, j + 1), height(i + 1, j + 1));
    }
  }
  return r;
}

TEST(LevelMeasures, RandomTrianglesAgreeWithANumericalIntegration) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> coordinate(0.0, 10.0);
  std::uniform_real_distribution<double> height(-5.0, 5.0);
  constexpr int Grid = 200;
  int crossing = 0;
  for (int n = 0; n < 60; ++n) {
    const Vertex a{coordinate(random), coordinate(random), height(random)};
    const Vertex b{coordinate(random), coordinate(random), height(random)};
    const Vertex c{coordinate(random), coordinate(random), height(random)};
    const double level = height(random) / 2.0;
    const LevelMeasures m = MeasureFaceAtLevel(Triangle(a, b, c), level);
    const Integrated grid = IntegrateOnAGrid(a, b, c, level, Grid);
    crossing += m.Crosses;
    // The grid's own rounding besides its bound.
    const double slack = 1e-9 * (1.0 + grid.cut + grid.fill);
    ASSERT_NEAR(m.Cut, grid.cut, grid.volume_bound + slack) << n;
    ASSERT_NEAR(m.Fill, grid.fill, grid.volume_bound + slack) << n;
    ASSERT_NEAR(m.PlanAbove, grid.above, grid.area_bound + slack) << n;
    ASSERT_NEAR(m.PlanBelow, grid.below, grid.area_bound + slack) << n;
    // The bound is tight enough to mean something: well below the figures themselves.
    if (m.Crosses) {
      ASSERT_LT(grid.area_bound, 0.05 * (m.PlanAbove + m.PlanBelow)) << n;
    }
  }
  EXPECT_GT(crossing, 20);
}

}  // namespace
}  // namespace dunexa
