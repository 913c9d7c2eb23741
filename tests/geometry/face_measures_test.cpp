// The measures of one face and its lowest corner below the datum: known faces, the datum
// findings, and MeasureFace against the plain reference MeasureFaceByParts, bit for bit.
#include "geometry/face_measures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "dxf/face_record.h"
#include "support/test_support.h"

namespace dunexa {
namespace {

using test::Face;

// Both ways of measuring a face, for the tests that hold each of them to known figures.
struct Measurer {
  const char* name;
  MeasuredFace (*measure)(const FaceRecord&, double);
};
const Measurer Measurers[] = {{"MeasureFace", MeasureFace},
                              {"MeasureFaceByParts", MeasureFaceByParts}};

struct KnownFace {
  const char* name;
  FaceRecord face;
  double datum;
  double horiz, oblique, volume;
  bool below;
  double lowest;
};

TEST(FaceMeasures, KnownFaces) {
  const double root2 = std::sqrt(2.0);
  const KnownFace cases[] = {
      {"flat square at 2", Face({0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}), 0, 1, 1, 2, false, 0},
      {"tilted triangle", Face({0, 0, 1}, {3, 0, 1}, {0, 4, 4}, {0, 4, 4}), 0, 6, 7.5, 12, false,
       0},
      {"warped square", Face({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}), 0, 1,
       (root2 + 0.5 + std::sqrt(3.0) / 2.0) / 2.0, 0.25, false, 0},
      {"vertical face", Face({0, 0, 0}, {2, 2, 0}, {1, 1, 5}, {1, 1, 5}), 0, 0, 5 * root2, 0, false,
       0},
      {"flat square at -1", Face({0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1}), 0, 1, 1, -1, true,
       -1},
      // Heights are taken from the datum: the square at 102 over 100 carries a volume of 2.
      {"flat square at 102 over 100", Face({0, 0, 102}, {1, 0, 102}, {1, 1, 102}, {0, 1, 102}), 100,
       1, 1, 2, false, 0},
      // A corner at the datum is not below it.
      {"flat square at the datum", Face({0, 0, 7.5}, {1, 0, 7.5}, {1, 1, 7.5}, {0, 1, 7.5}), 7.5, 1,
       1, 0, false, 0},
  };
  for (const Measurer& m : Measurers) {
    for (const KnownFace& c : cases) {
      SCOPED_TRACE(testing::Message() << m.name << ": " << c.name);
      const MeasuredFace measured = m.measure(c.face, c.datum);
      const FaceMeasures& f = measured.Measures;
      EXPECT_NEAR(f.HorizArea, c.horiz, 1e-9);
      EXPECT_NEAR(f.ObliqueArea, c.oblique, 1e-9);
      EXPECT_NEAR(f.Volume, c.volume, 1e-9);
      EXPECT_FALSE(std::isnan(f.HorizArea) || std::isnan(f.ObliqueArea) || std::isnan(f.Volume));
      EXPECT_GE(f.HorizArea, 0.0);
      EXPECT_EQ(measured.Lowest.Found, c.below);
      if (c.below) {
        EXPECT_EQ(measured.Lowest.Z, c.lowest);
      }
    }
  }
  EXPECT_NEAR(cases[2].oblique, 1.390119, 1e-6);
}

TEST(FaceMeasures, TheLowestCornerBelowTheDatumIsFoundWhateverItsPosition) {
  const double zs[4] = {-5, 2, -1, -3};
  for (int shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    const double z1 = zs[shift % 4], z2 = zs[(shift + 1) % 4];
    const double z3 = zs[(shift + 2) % 4], z4 = zs[(shift + 3) % 4];
    const CornerBelowDatum direct = LowestCornerBelow(0.0, z1, z2, z3, z4);
    EXPECT_TRUE(direct.Found);
    EXPECT_EQ(direct.Z, -5.0);
    const MeasuredFace measured =
        MeasureFace(Face({0, 0, z1}, {1, 0, z2}, {1, 1, z3}, {0, 1, z4}), 0.0);
    EXPECT_TRUE(measured.Lowest.Found);
    EXPECT_EQ(measured.Lowest.Z, -5.0);
  }
}

TEST(FaceMeasures, OnlyCornersStrictlyBelowTheDatumAreBelowIt) {
  struct Case {
    const char* name;
    double datum, z[4];
    bool found;
    double lowest;
  };
  const Case cases[] = {
      {"all at the datum", 7.5, {7.5, 7.5, 7.5, 7.5}, false, 0},
      {"all above", -2, {0, 1, 2, 3}, false, 0},
      {"one just below",
       7.5,
       {7.5, std::nextafter(7.5, 0.0), 8, 9},
       true,
       std::nextafter(7.5, 0.0)},
      {"zero with a sign at a datum of zero", 0, {-0.0, 1, 1, 1}, false, 0},
      {"far below", -1e30, {-5e30, 0, 0, -2e30}, true, -5e30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CornerBelowDatum lowest = LowestCornerBelow(c.datum, c.z[0], c.z[1], c.z[2], c.z[3]);
    EXPECT_EQ(lowest.Found, c.found);
    if (c.found) {
      EXPECT_EQ(lowest.Z, c.lowest);
    }
  }
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The same bits, or both not a number (the sign and payload of a NaN carry no meaning).
bool SameFigure(double a, double b) {
  return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

TEST(FaceMeasures, MeasureFaceGivesTheBitsOfTheReference) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  std::uniform_real_distribution<double> offset(-1e6, 1e6);
  std::uniform_int_distribution<int> shape(0, 7);
  for (int n = 0; n < 30000; ++n) {
    const double ox = offset(random), oy = offset(random);
    Vertex p[4];
    for (Vertex& v : p) v = {ox + coordinate(random), oy + coordinate(random), coordinate(random)};
    const int kind = shape(random);
    switch (kind) {
      case 1:  // a triangle: the fourth corner repeats the third
        p[3] = p[2];
        break;
      case 2:  // a vertical face: every plan corner on one line
        for (int k = 1; k < 4; ++k) {
          const double t = coordinate(random) / 1000.0;
          p[k].X = p[0].X + t * 0.4;
          p[k].Y = p[0].Y + t * 0.4;
        }
        break;
      case 3:  // a flat face on a round height
        for (Vertex& v : p) v.Z = 12.5;
        break;
      case 4:  // two coinciding corners that are not P3 and P4
        p[1] = p[0];
        break;
      case 5:  // a coordinate whose square does not fit a double: areas that are no number
        p[n % 4].X = 1e200;
        break;
      case 6:  // a height of that size: the volume and true area overflow
        p[n % 4].Z = -1e200;
        break;
      default:
        break;
    }
    const FaceRecord face = Face(p[0], p[1], p[2], p[3]);
    const double datum = coordinate(random) / 4.0;
    const MeasuredFace a = MeasureFace(face, datum);
    const MeasuredFace b = MeasureFaceByParts(face, datum);
    ASSERT_TRUE(SameFigure(a.Measures.HorizArea, b.Measures.HorizArea)) << n;
    ASSERT_TRUE(SameFigure(a.Measures.ObliqueArea, b.Measures.ObliqueArea)) << n;
    ASSERT_TRUE(SameFigure(a.Measures.Volume, b.Measures.Volume)) << n;
    ASSERT_TRUE(SameFigure(a.Plan.A123, b.Plan.A123) && SameFigure(a.Plan.A341, b.Plan.A341) &&
                SameFigure(a.Plan.A234, b.Plan.A234) && SameFigure(a.Plan.A412, b.Plan.A412))
        << n;
    ASSERT_EQ(a.Lowest.Found, b.Lowest.Found) << n;
    ASSERT_EQ(Bits(a.Lowest.Z), Bits(b.Lowest.Z)) << n;
    // Coordinates of a terrain's size, degenerate or not, give finite measures and no NaN.
    if (kind < 5) {
      ASSERT_TRUE(std::isfinite(a.Measures.HorizArea) && std::isfinite(a.Measures.ObliqueArea) &&
                  std::isfinite(a.Measures.Volume))
          << n;
      ASSERT_GE(a.Measures.HorizArea, 0.0) << n;
      ASSERT_GE(a.Measures.ObliqueArea, 0.0) << n;
    }
  }
}

}  // namespace
}  // namespace dunexa
