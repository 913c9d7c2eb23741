// The three measures of one face (plan area, true area, volume above the datum) and its lowest
// corner below the datum. The public functions compose the triangle measures call by call;
// MeasureFace takes a fast path that measures each distinct distance once and each plan triangle
// once, and gives the same bits as the composition.
#include "geometry/face_measures.h"

#include <cmath>
#include <initializer_list>

#include "dxf/face_record.h"
#include "geometry/heron.h"
#include "geometry/triangle_measures.h"
#include "platform/wide_paths.h"

namespace dunexa {

namespace {

#if DUNEXA_WIDE
// PlanSquare, SpaceSquare and HeronArea on two lanes at once, with the same operations in the
// same order.
inline __m128d PlanSquares(__m128d xa, __m128d ya, __m128d xb, __m128d yb) {
  const __m128d dx = _mm_sub_pd(xa, xb);
  const __m128d dy = _mm_sub_pd(ya, yb);
  return _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
}

inline __m128d SpaceSquares(__m128d plan_squares, __m128d za, __m128d zb) {
  const __m128d dz = _mm_sub_pd(za, zb);
  return _mm_add_pd(plan_squares, _mm_mul_pd(dz, dz));
}

// A lane whose s is not above zero, or whose product is below zero, gives zero.
inline __m128d HeronAreas(__m128d a, __m128d b, __m128d c) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d s = _mm_div_pd(_mm_add_pd(_mm_add_pd(a, b), c), _mm_set1_pd(2.0));
  const __m128d product =
      _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(s, _mm_sub_pd(s, a)), _mm_sub_pd(s, b)), _mm_sub_pd(s, c));
  const __m128d taken = _mm_andnot_pd(_mm_cmplt_pd(product, zero), _mm_cmpgt_pd(s, zero));
  return _mm_and_pd(taken, _mm_sqrt_pd(product));
}
#endif

}  // namespace

double FaceHorizArea(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4) {
  // Only the cut along the diagonal P1-P3 enters.
  return PlanTriangleArea(x1, y1, x2, y2, x3, y3) + PlanTriangleArea(x3, y3, x4, y4, x1, y1);
}

double FaceObliqueArea(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                       double y3, double z3, double x4, double y4, double z4) {
  // A warped face has no single area: the mean of the two cuts along its diagonals.
  const double d13 = SpaceTriangleArea(x1, y1, z1, x2, y2, z2, x3, y3, z3) +
                     SpaceTriangleArea(x3, y3, z3, x4, y4, z4, x1, y1, z1);
  const double d24 = SpaceTriangleArea(x4, y4, z4, x1, y1, z1, x2, y2, z2) +
                     SpaceTriangleArea(x2, y2, z2, x3, y3, z3, x4, y4, z4);
  return (d13 + d24) / 2.0;
}

double FaceVolume(double datum, double x1, double y1, double z1, double x2, double y2, double z2,
                  double x3, double y3, double z3, double x4, double y4, double z4) {
  const double h1 = z1 - datum;
  const double h2 = z2 - datum;
  const double h3 = z3 - datum;
  const double h4 = z4 - datum;
  const double s13 = Prism(PlanTriangleArea(x1, y1, x2, y2, x3, y3), h1, h2, h3) +
                     Prism(PlanTriangleArea(x3, y3, x4, y4, x1, y1), h3, h4, h1);
  const double s24 = Prism(PlanTriangleArea(x2, y2, x3, y3, x4, y4), h2, h3, h4) +
                     Prism(PlanTriangleArea(x4, y4, x1, y1, x2, y2), h4, h1, h2);
  return (s13 + s24) / 2.0;
}

CornerBelowDatum LowestCornerBelow(double datum, double z1, double z2, double z3, double z4) {
  // A corner below the datum has a height strictly below zero.
  CornerBelowDatum lowest;
  for (double z : {z1, z2, z3, z4}) {
    if (z - datum < 0.0 && (!lowest.Found || z < lowest.Z)) {
      lowest.Found = true;
      lowest.Z = z;
    }
  }
  return lowest;
}

FacePlan MeasureFacePlan(const FaceRecord& face) {
  const Vertex& p1 = face.P1;
  const Vertex& p2 = face.P2;
  const Vertex& p3 = face.P3;
  const Vertex& p4 = face.P4;
  FacePlan plan;
  plan.A123 = PlanTriangleArea(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
  plan.A341 = PlanTriangleArea(p3.X, p3.Y, p4.X, p4.Y, p1.X, p1.Y);
  plan.A234 = PlanTriangleArea(p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
  plan.A412 = PlanTriangleArea(p4.X, p4.Y, p1.X, p1.Y, p2.X, p2.Y);
  return plan;
}

MeasuredFace MeasureFaceByParts(const FaceRecord& face, double datum) {
  const Vertex& p1 = face.P1;
  const Vertex& p2 = face.P2;
  const Vertex& p3 = face.P3;
  const Vertex& p4 = face.P4;
  MeasuredFace measured;
  measured.Measures.Volume =
      FaceVolume(datum, p1.X, p1.Y, p1.Z, p2.X, p2.Y, p2.Z, p3.X, p3.Y, p3.Z, p4.X, p4.Y, p4.Z);
  measured.Measures.HorizArea = FaceHorizArea(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
  measured.Measures.ObliqueArea =
      FaceObliqueArea(p1.X, p1.Y, p1.Z, p2.X, p2.Y, p2.Z, p3.X, p3.Y, p3.Z, p4.X, p4.Y, p4.Z);
  measured.Lowest = LowestCornerBelow(datum, p1.Z, p2.Z, p3.Z, p4.Z);
  measured.Plan = MeasureFacePlan(face);
  return measured;
}

#if DUNEXA_WIDE
namespace {

// MeasureFaceByParts with each distinct distance and plan triangle measured once, two lanes at a
// time.
MeasuredFace MeasureFaceWide(const FaceRecord& face, double datum) {
  const Vertex& p1 = face.P1;
  const Vertex& p2 = face.P2;
  const Vertex& p3 = face.P3;
  const Vertex& p4 = face.P4;
  const double h1 = p1.Z - datum;
  const double h2 = p2.Z - datum;
  const double h3 = p3.Z - datum;
  const double h4 = p4.Z - datum;

  // The same operations two at a time in SSE2 lanes, which round exactly as the scalar ones.
  // The six distinct pairs of corners, as (12, 13), (23, 34) and (41, 24): a distance is the
  // same bits in both directions, and the space distance adds the square of the height
  // difference to the same plan square.
  const __m128d x1 = _mm_set1_pd(p1.X), y1 = _mm_set1_pd(p1.Y), z1 = _mm_set1_pd(p1.Z);
  const __m128d q_a = PlanSquares(x1, y1, _mm_setr_pd(p2.X, p3.X), _mm_setr_pd(p2.Y, p3.Y));
  const __m128d q_b = PlanSquares(_mm_setr_pd(p2.X, p3.X), _mm_setr_pd(p2.Y, p3.Y),
                                  _mm_setr_pd(p3.X, p4.X), _mm_setr_pd(p3.Y, p4.Y));
  const __m128d q_c = PlanSquares(_mm_setr_pd(p4.X, p2.X), _mm_setr_pd(p4.Y, p2.Y),
                                  _mm_setr_pd(p1.X, p4.X), _mm_setr_pd(p1.Y, p4.Y));
  const __m128d d_a = _mm_sqrt_pd(q_a);  // d12 d13
  const __m128d d_b = _mm_sqrt_pd(q_b);  // d23 d34
  const __m128d d_c = _mm_sqrt_pd(q_c);  // d41 d24
  const __m128d e_a = _mm_sqrt_pd(SpaceSquares(q_a, z1, _mm_setr_pd(p2.Z, p3.Z)));
  const __m128d e_b =
      _mm_sqrt_pd(SpaceSquares(q_b, _mm_setr_pd(p2.Z, p3.Z), _mm_setr_pd(p3.Z, p4.Z)));
  const __m128d e_c =
      _mm_sqrt_pd(SpaceSquares(q_c, _mm_setr_pd(p4.Z, p2.Z), _mm_setr_pd(p1.Z, p4.Z)));

  // Each triangle keeps its own side order: first-second, first-third, second-third.
  // Plan (123, 341) and (234, 412); space (123, 341) and (412, 234).
  const __m128d plan_13 =
      HeronAreas(_mm_shuffle_pd(d_a, d_b, 2), _mm_unpackhi_pd(d_a, d_a), _mm_unpacklo_pd(d_b, d_c));
  const __m128d plan_24 =
      HeronAreas(_mm_unpacklo_pd(d_b, d_c), _mm_unpackhi_pd(d_c, d_c), _mm_shuffle_pd(d_b, d_a, 1));
  const __m128d space_13 =
      HeronAreas(_mm_shuffle_pd(e_a, e_b, 2), _mm_unpackhi_pd(e_a, e_a), _mm_unpacklo_pd(e_b, e_c));
  const __m128d space_24 =
      HeronAreas(_mm_unpacklo_pd(e_c, e_b), _mm_unpackhi_pd(e_c, e_c), _mm_shuffle_pd(e_a, e_b, 2));
  const double a123 = _mm_cvtsd_f64(plan_13);
  const double a341 = _mm_cvtsd_f64(_mm_unpackhi_pd(plan_13, plan_13));
  const double a234 = _mm_cvtsd_f64(plan_24);
  const double a412 = _mm_cvtsd_f64(_mm_unpackhi_pd(plan_24, plan_24));
  const double t13 = _mm_cvtsd_f64(space_13) + _mm_cvtsd_f64(_mm_unpackhi_pd(space_13, space_13));
  const double t24 = _mm_cvtsd_f64(space_24) + _mm_cvtsd_f64(_mm_unpackhi_pd(space_24, space_24));

  MeasuredFace measured;
  const double s13 = Prism(a123, h1, h2, h3) + Prism(a341, h3, h4, h1);
  const double s24 = Prism(a234, h2, h3, h4) + Prism(a412, h4, h1, h2);
  measured.Measures.Volume = (s13 + s24) / 2.0;
  measured.Measures.HorizArea = a123 + a341;
  measured.Measures.ObliqueArea = (t13 + t24) / 2.0;
  measured.Lowest = LowestCornerBelow(datum, p1.Z, p2.Z, p3.Z, p4.Z);
  measured.Plan = {a123, a341, a234, a412};
  return measured;
}

}  // namespace
#endif

MeasuredFace MeasureFace(const FaceRecord& face, double datum) {
#if DUNEXA_WIDE
  return MeasureFaceWide(face, datum);
#endif
  // Without the wide paths the plain reference is the fast path too.
  return MeasureFaceByParts(face, datum);
}

}  // namespace dunexa
