// The measures of one face and the datum check: known faces, the datum findings, and the fast
// path of MeasureFace against the plain composition of the three public measures, bit for bit.
#include "geometry/face_measures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "driver/run_state.h"
#include "dxf/face_record.h"

namespace dunexa {
namespace {

FaceRecord Face(Vertex p1, Vertex p2, Vertex p3, Vertex p4) {
  FaceRecord face;
  face.P1 = p1;
  face.P2 = p2;
  face.P3 = p3;
  face.P4 = p4;
  return face;
}

// The three public measures called one after another, as the face measures are defined.
FaceMeasures Composed(const FaceRecord& f, RunState& run) {
  FaceMeasures m;
  m.Volume = FaceVolume(run, run.Datum, f.P1.X, f.P1.Y, f.P1.Z, f.P2.X, f.P2.Y, f.P2.Z, f.P3.X,
                        f.P3.Y, f.P3.Z, f.P4.X, f.P4.Y, f.P4.Z);
  m.HorizArea = FaceHorizArea(f.P1.X, f.P1.Y, f.P2.X, f.P2.Y, f.P3.X, f.P3.Y, f.P4.X, f.P4.Y);
  m.ObliqueArea = FaceObliqueArea(f.P1.X, f.P1.Y, f.P1.Z, f.P2.X, f.P2.Y, f.P2.Z, f.P3.X, f.P3.Y,
                                  f.P3.Z, f.P4.X, f.P4.Y, f.P4.Z);
  return m;
}

struct KnownFace {
  const char* name;
  FaceRecord face;
  double horiz, oblique, volume;
  bool below;
  double lowest;
};

TEST(FaceMeasures, KnownFacesWithDatumZero) {
  const double root2 = std::sqrt(2.0);
  const KnownFace cases[] = {
      {"flat square at 2", Face({0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}), 1, 1, 2, false, 0},
      {"tilted triangle", Face({0, 0, 1}, {3, 0, 1}, {0, 4, 4}, {0, 4, 4}), 6, 7.5, 12, false, 0},
      {"warped square", Face({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}), 1,
       (root2 + 0.5 + std::sqrt(3.0) / 2.0) / 2.0, 0.25, false, 0},
      {"vertical face", Face({0, 0, 0}, {2, 2, 0}, {1, 1, 5}, {1, 1, 5}), 0, 5 * root2, 0, false,
       0},
      {"flat square at -1", Face({0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1}), 1, 1, -1, true,
       -1},
  };
  for (const KnownFace& c : cases) {
    SCOPED_TRACE(c.name);
    RunState run;
    run.Datum = 0.0;
    run.LowestZ = 0.0;
    const FaceMeasures m = MeasureFace(c.face, run);
    EXPECT_NEAR(m.HorizArea, c.horiz, 1e-9);
    EXPECT_NEAR(m.ObliqueArea, c.oblique, 1e-9);
    EXPECT_NEAR(m.Volume, c.volume, 1e-9);
    EXPECT_FALSE(std::isnan(m.HorizArea) || std::isnan(m.ObliqueArea) || std::isnan(m.Volume));
    EXPECT_GE(m.HorizArea, 0.0);
    EXPECT_EQ(run.BelowDatum, c.below);
    EXPECT_EQ(run.LowestZ, c.lowest);
  }
  EXPECT_NEAR(cases[2].oblique, 1.390119, 1e-6);
}

TEST(FaceMeasures, HeightsAreTakenFromTheDatum) {
  // The flat unit square at 102 over a datum of 100 carries a volume of 2.
  RunState run;
  run.Datum = 100.0;
  run.LowestZ = 100.0;
  const FaceMeasures m = MeasureFace(Face({0, 0, 102}, {1, 0, 102}, {1, 1, 102}, {0, 1, 102}), run);
  EXPECT_NEAR(m.Volume, 2.0, 1e-12);
  EXPECT_FALSE(run.BelowDatum);
  EXPECT_EQ(run.LowestZ, 100.0);
}

TEST(FaceMeasures, LowestCornerBelowTheDatumIsKeptWhateverItsPosition) {
  const double zs[4] = {-5, 2, -1, -3};
  for (int shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    const double z1 = zs[shift % 4], z2 = zs[(shift + 1) % 4];
    const double z3 = zs[(shift + 2) % 4], z4 = zs[(shift + 3) % 4];
    RunState run;
    run.LowestZ = 0.0;
    MeasureFace(Face({0, 0, z1}, {1, 0, z2}, {1, 1, z3}, {0, 1, z4}), run);
    EXPECT_TRUE(run.BelowDatum);
    EXPECT_EQ(run.LowestZ, -5.0);

    RunState direct;
    FaceVolume(direct, 0.0, 0, 0, z1, 1, 0, z2, 1, 1, z3, 0, 1, z4);
    EXPECT_TRUE(direct.BelowDatum);
    EXPECT_EQ(direct.LowestZ, -5.0);
  }
}

TEST(FaceMeasures, CornerAtTheDatumIsNotBelowIt) {
  RunState run;
  run.Datum = 7.5;
  run.LowestZ = 7.5;
  MeasureFace(Face({0, 0, 7.5}, {1, 0, 8}, {1, 1, 7.5}, {0, 1, 9}), run);
  EXPECT_FALSE(run.BelowDatum);
  EXPECT_EQ(run.LowestZ, 7.5);
}

TEST(FaceMeasures, CornerBelowTheDatumAboveAnEarlierLowestSetsOnlyTheFlag) {
  RunState run;
  run.LowestZ = -10.0;  // lowered by an earlier face
  MeasureFace(Face({0, 0, -2}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}), run);
  EXPECT_TRUE(run.BelowDatum);
  EXPECT_EQ(run.LowestZ, -10.0);
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(FaceMeasures, FastPathGivesTheBitsOfTheComposition) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  std::uniform_real_distribution<double> offset(-1e6, 1e6);
  std::uniform_int_distribution<int> shape(0, 5);
  for (int n = 0; n < 30000; ++n) {
    const double ox = offset(random), oy = offset(random);
    Vertex p[4];
    for (Vertex& v : p) v = {ox + coordinate(random), oy + coordinate(random), coordinate(random)};
    switch (shape(random)) {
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
      default:
        break;
    }
    const FaceRecord face = Face(p[0], p[1], p[2], p[3]);
    RunState fast;
    RunState plain;
    fast.Datum = plain.Datum = coordinate(random) / 4.0;
    fast.LowestZ = plain.LowestZ = fast.Datum;
    const FaceMeasures a = MeasureFace(face, fast);
    const FaceMeasures b = Composed(face, plain);
    ASSERT_EQ(Bits(a.HorizArea), Bits(b.HorizArea)) << n;
    ASSERT_EQ(Bits(a.ObliqueArea), Bits(b.ObliqueArea)) << n;
    ASSERT_EQ(Bits(a.Volume), Bits(b.Volume)) << n;
    ASSERT_EQ(fast.BelowDatum, plain.BelowDatum) << n;
    ASSERT_EQ(Bits(fast.LowestZ), Bits(plain.LowestZ)) << n;
    ASSERT_FALSE(std::isnan(a.HorizArea) || std::isnan(a.ObliqueArea) || std::isnan(a.Volume));
  }
}

}  // namespace
}  // namespace dunexa
