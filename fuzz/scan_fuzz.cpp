// Fuzz target for the 3DFACE scanner: every input is a DXF file, scanned by the real ScanFaces
// with the real measures and tallies, once through a tiny block and once through the default
// one. The two passes must agree to the bit; a failure other than a number of the wrong form,
// or any crash, leak or undefined behaviour, is a finding.
// Not doing: the console, the report, or the driver's datum correction.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "driver/run_state.h"
#include "dxf/face_scanner.h"
#include "platform/program_end.h"
#include "tallies/tallies.h"

namespace {

using namespace dunexa;

constexpr std::array<std::size_t, 4> SmallBlocks = {1, 2, 3, 7};

// One file, made once in the temporary folder and rewritten for every input.
struct InputFile {
  std::string path;
  int fd = -1;

  InputFile() {
    path = (std::filesystem::temp_directory_path() / "dunexa-scan-fuzz-XXXXXX").string();
    fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
  }
  ~InputFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  void Replace(const std::uint8_t* data, std::size_t size) const {
    if (::ftruncate(fd, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
};

// What one pass leaves behind.
struct Outcome {
  int error = 0;
  std::int32_t face_count = 0, layer_count = 0, colour_count = 0;
  double totals[3] = {};
  bool below_datum = false;
  double lowest_z = 0.0;
};

Outcome Scan(RunState& run, Tallies& tallies, const std::string& path) {
  ResetTallies(tallies);
  run.Datum = 0.0;
  run.LowestZ = run.Datum;
  run.BelowDatum = false;
  Outcome outcome;
  try {
    run.DataFile.OpenRead(path);
    ScanFaces(run, tallies);
  } catch (const RunError& error) {
    outcome.error = error.Code();
  }
  if (run.DataFile.IsOpen()) run.DataFile.Close();
  // Nothing but a number of the wrong form may end a scan of a readable file.
  if (outcome.error != 0 && outcome.error != ErrorCode::InvalidNumericFormat) std::abort();
  outcome.face_count = tallies.FaceCount;
  outcome.layer_count = tallies.LayerCount;
  outcome.colour_count = tallies.ColourCount;
  outcome.totals[0] = tallies.TotalHorizArea;
  outcome.totals[1] = tallies.TotalObliqueArea;
  outcome.totals[2] = tallies.TotalVolume;
  outcome.below_datum = run.BelowDatum;
  outcome.lowest_z = run.LowestZ;
  return outcome;
}

bool SameOutcome(const Outcome& a, const Outcome& b) {
  return a.error == b.error && a.face_count == b.face_count && a.layer_count == b.layer_count &&
         a.colour_count == b.colour_count &&
         std::memcmp(a.totals, b.totals, sizeof a.totals) == 0 && a.below_datum == b.below_datum &&
         std::memcmp(&a.lowest_z, &b.lowest_z, sizeof a.lowest_z) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InputFile input;
  static auto small_runs = [] {
    std::array<std::unique_ptr<RunState>, SmallBlocks.size()> runs;
    for (std::size_t i = 0; i < runs.size(); ++i)
      runs[i] = std::make_unique<RunState>(SmallBlocks[i]);
    return runs;
  }();
  static RunState default_run;
  static auto tallies = std::make_unique<Tallies>();

  input.Replace(data, size);
  RunState& small_run = *small_runs[size % SmallBlocks.size()];
  const Outcome small = Scan(small_run, *tallies, input.path);
  const Outcome whole = Scan(default_run, *tallies, input.path);
  // The block size must never change what a file yields.
  if (!SameOutcome(small, whole)) std::abort();
  return 0;
}
