// The cost per face of the cut and fill against levels, beside that of the face measures: the
// faces of a DXF are read once into memory with their slots and plans, then measured over and
// over, the median of several rounds quoted in nanoseconds per face. The level sums take the
// plan the face measures gave, as the pass does.
//
//   dunexa-level-bench PATH [LEVEL...]   (unless given, 250, 240 and 260: through the terrain
//                                          of dunexa-bench --make-dtm)
//
// Not doing: reading or reporting; the pass reads the file, dunexa-bench times whole jobs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "dxf/byte_source.h"
#include "dxf/face_record.h"
#include "dxf/face_scanner.h"
#include "geometry/face_measures.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "tallies/level_sums.h"
#include "tallies/tallies.h"

namespace {

using dunexa::FaceRecord;
using dunexa::Tallies;

// A face as the pass holds it after its look-ups and its measures: the corners, the two slots
// and the plan its measures took.
struct HeldFace {
  dunexa::Vertex P[4];
  std::int32_t LayerSlot = 0;
  std::int32_t ColourSlot = 0;
  dunexa::FacePlan Plan;
};

class HoldingSink final : public dunexa::FaceSink {
 public:
  HoldingSink(Tallies& tallies, std::vector<HeldFace>& faces) : tallies_(tallies), faces_(faces) {}
  void Face(const FaceRecord& face) override {
    HeldFace held;
    held.P[0] = face.P1;
    held.P[1] = face.P2;
    held.P[2] = face.P3;
    held.P[3] = face.P4;
    if (face.HasLayer) held.LayerSlot = dunexa::FindOrAddLayer(tallies_, face.LayerName);
    if (face.HasColour) held.ColourSlot = dunexa::FindOrAddColour(tallies_, face.Colour);
    held.Plan = dunexa::MeasureFace(face, 0.0).Plan;
    faces_.push_back(held);
  }

 private:
  Tallies& tallies_;
  std::vector<HeldFace>& faces_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The median over the rounds of one way of measuring every face, in nanoseconds per face.
template <typename Measure>
double NanosecondsPerFace(const std::vector<HeldFace>& faces, Measure measure) {
  constexpr int Rounds = 7;
  double times[Rounds];
  FaceRecord face;
  for (int round = -1; round < Rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (const HeldFace& held : faces) {
      face.P1 = held.P[0];
      face.P2 = held.P[1];
      face.P3 = held.P[2];
      face.P4 = held.P[3];
      measure(face, held);
    }
    if (round >= 0) times[round] = Seconds(start) * 1e9 / static_cast<double>(faces.size());
  }
  std::sort(times, times + Rounds);
  return times[Rounds / 2];
}

int Run(const char* path, std::vector<double> levels) {
  auto tallies = std::make_unique<Tallies>();
  dunexa::ResetTallies(*tallies);
  std::vector<HeldFace> faces;
  try {
    dunexa::TextFile file;
    dunexa::ByteSource bytes;
    file.OpenRead(path);
    bytes.Start(file);
    HoldingSink sink(*tallies, faces);
    dunexa::ScanFaces(bytes, sink);
    bytes.Stop();
    file.Close();
  } catch (const dunexa::RunError& error) {
    std::fprintf(stderr, "dunexa-level-bench: %s: run-time failure %d\n", path, error.Code());
    return error.Code();
  }
  if (faces.empty()) {
    std::fprintf(stderr, "dunexa-level-bench: %s holds no face\n", path);
    return 2;
  }

  const double plain =
      NanosecondsPerFace(faces, [&tallies](const FaceRecord& f, const HeldFace& h) {
        const dunexa::MeasuredFace measured = dunexa::MeasureFace(f, 0.0);
        dunexa::AddFaceToTallies(*tallies, measured.Measures, h.LayerSlot, h.ColourSlot);
      });
  std::printf("%zu faces, %d layers, %d colours\n", faces.size(), tallies->LayerCount,
              tallies->ColourCount);
  std::printf("face measures and tallies: %6.1f ns/face\n", plain);
  // The first level alone, then all of them.
  std::vector<std::size_t> counts = {1};
  if (levels.size() > 1) counts.push_back(levels.size());
  for (const std::size_t count : counts) {
    dunexa::SetLevels(tallies->Levels, std::span<const double>(levels.data(), count));
    const double level =
        NanosecondsPerFace(faces, [&tallies](const FaceRecord& f, const HeldFace& h) {
          dunexa::AddFaceToLevelSums(tallies->Levels, f, h.Plan, h.LayerSlot, h.ColourSlot);
        });
    std::printf("level sums at %zu level(s):  %6.1f ns/face (%.2f times the face measures)\n",
                count, level, level / plain);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dunexa-level-bench PATH [LEVEL...]\n");
    return 2;
  }
  std::vector<double> levels;
  for (int i = 2; i < argc; ++i) levels.push_back(std::atof(argv[i]));
  if (levels.empty()) levels = {250.0, 240.0, 260.0};
  return Run(argv[1], levels);
}
