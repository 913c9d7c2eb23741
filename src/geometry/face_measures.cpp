// Placeholder until the measures land.
#include "geometry/face_measures.h"

namespace dunexa {
double FaceHorizArea(double, double, double, double, double, double, double, double) { return 0; }
double FaceObliqueArea(double, double, double, double, double, double, double, double, double, double, double, double) { return 0; }
double FaceVolume(RunState&, double, double, double, double, double, double, double, double, double, double, double, double, double) { return 0; }
FaceMeasures MeasureFace(const FaceRecord&, RunState&) { return {}; }
}  // namespace dunexa
