// Fuzz target for the main job: every input is a DXF file, run through the program's own job
// (the passes with the datum correction the program proposes, the ordering; the report as text),
// once through a tiny block and once through the production one, and scanned once more by the
// real scanner into a plain count of its faces; then read by the plain reference reader of the
// test tree and by the program's reader, at a tiny block size and at the production one.
// A finding is any crash, leak or undefined behaviour; a failure other than error 100, 106, 202,
// 203, 205 or 215; the two jobs disagreeing in any bit; a report that does not hold what must
// hold whatever the input (every number field a finite number, the counts those of the faces
// read, and a datum that leaves no corner below it); or the program's reader and the reference
// reader disagreeing: another error number, or other faces or the same in another order, to the
// bit.
// Not doing: the questions of the dialogue, the report file, or any real terminal.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/job.h"
#include "driver/run_state.h"
#include "dxf/byte_source.h"
#include "dxf/face_scanner.h"
#include "platform/number_conversion.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "support/reference_reader.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"

namespace {

using namespace dunexa;

constexpr std::array<std::size_t, 4> SmallBlocks = {1, 2, 3, 7};
constexpr std::size_t CountBlock = 64;
// A pass at the proposed datum finds no corner below it, so a job takes at most two passes.
constexpr int MaxPasses = 2;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "scan_fuzz finding: %s\n", what);
  std::abort();
}

void Require(bool holds, const char* what) {
  if (!holds) Finding(what);
}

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

// The proposal, taken at every correction; a job that asks again after it is a finding.
class ProposalOnce final : public DatumPolicy {
 public:
  double NewDatum(const RunState&, double proposal) override {
    Require(++corrections < MaxPasses, "a pass at the proposed datum found a corner below it");
    return proposal;
  }
  int corrections = 0;
};

// The run state and tallies of one block size, kept from input to input.
struct Job {
  explicit Job(std::size_t block) : run(block), tallies(std::make_unique<Tallies>()) {
    run.InputName = FileNameField("fuzz.dxf");
  }
  RunState run;
  std::unique_ptr<Tallies> tallies;
  // What the last input gave.
  int error = 0;
  int passes = 0;
  std::string report;
};

bool DocumentedFailure(int code) {
  return code == ErrorCode::DiskReadError || code == ErrorCode::InvalidNumericFormat ||
         code == ErrorCode::StackOverflow || code == ErrorCode::OutOfMemory ||
         code == ErrorCode::FloatingPointOverflow || code == ErrorCode::ArithmeticOverflow;
}

// The main job as the program runs it after the questions, at datum 0, with the proposal taken
// at every correction.
void RunJob(Job& job, const std::string& path) {
  RunState& run = job.run;
  Tallies& tallies = *job.tallies;
  job.error = 0;
  job.passes = 0;
  job.report.clear();
  run.InputPath = path;
  run.ReportPath.clear();  // the report as text only
  run.Datum = 0.0;
  run.BelowDatum = false;
  NullProgress progress;
  ProposalOnce policy;
  try {
    job.passes = dunexa::RunJob(run, tallies, progress, policy).Passes;
    job.report = ReportText(ReportHeader{run.InputName, run.Datum}, tallies);
  } catch (const RunError& error) {
    job.error = error.Code();
    job.passes = policy.corrections;  // the passes that ended before the failure
    Require(DocumentedFailure(job.error), "a failure with an undocumented error number");
  }
  // A failed pass leaves its file open; the program would end there, the target goes on.
  run.DataBytes.Stop();
  if (run.DataFile.IsOpen()) run.DataFile.Close();
}

// A layer name as layers are told apart: its ASCII letters in one case, other bytes as they are.
std::string AsciiLowerCase(std::string_view name) {
  std::string key(name);
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return key;
}

// The faces as the scanner gives them, counted without the driver: how many, how many on a layer
// or a colour that the tables record (the first of each kind up to their capacity), and the
// lowest corner.
class CountingSink final : public FaceSink {
 public:
  void Face(const FaceRecord& face) override {
    ++faces;
    for (const Vertex* p : {&face.P1, &face.P2, &face.P3, &face.P4}) {
      if (p->Z < lowest_z) lowest_z = p->Z;
    }
    if (face.HasLayer) {
      faces_on_layers += Recorded(layers, AsciiLowerCase(face.LayerName.View()), LayerCapacity);
    }
    if (face.HasColour) faces_on_colours += Recorded(colours, face.Colour, ColourCapacity);
  }

  std::int64_t faces = 0;
  std::int64_t faces_on_layers = 0;
  std::int64_t faces_on_colours = 0;
  double lowest_z = std::numeric_limits<double>::infinity();  // of no face: none
  // Every key met, and whether a table slot was left for it.
  std::map<std::string, bool> layers;
  std::map<std::int32_t, bool> colours;

 private:
  template <typename Key>
  static bool Recorded(std::map<Key, bool>& seen, const Key& key, std::size_t capacity) {
    const auto [place, is_new] = seen.try_emplace(key, false);
    if (is_new) {
      // The keys met before this one, all recorded while there was room.
      place->second = seen.size() - 1 < capacity;
    }
    return place->second;
  }
};

// The scan of the whole file into the sink through the file and byte source given; gives 0 or
// the error number.
int ScanWholeFile(const std::string& path, TextFile& file, ByteSource& bytes, FaceSink& sink) {
  int error = 0;
  try {
    file.OpenRead(path);
    bytes.Start(file);
    ScanFaces(bytes, sink);
  } catch (const RunError& failure) {
    error = failure.Code();
  }
  bytes.Stop();
  if (file.IsOpen()) file.Close();
  return error;
}

// The scan of the whole file into the counting sink; gives 0 or the error number.
int CountFaces(const std::string& path, CountingSink& sink) {
  static TextFile file;
  static ByteSource bytes(CountBlock);
  return ScanWholeFile(path, file, bytes, sink);
}

template <typename Key, int Capacity>
bool SameTable(const TallyTable<Key, Capacity>& a, const TallyTable<Key, Capacity>& b,
               std::int32_t count) {
  const std::size_t slots = static_cast<std::size_t>(count) + 1;
  for (std::size_t slot = 1; slot < slots; ++slot) {
    if (!(a.Keys[slot] == b.Keys[slot])) return false;
  }
  return std::memcmp(a.HorizArea.data(), b.HorizArea.data(), slots * sizeof(double)) == 0 &&
         std::memcmp(a.ObliqueArea.data(), b.ObliqueArea.data(), slots * sizeof(double)) == 0 &&
         std::memcmp(a.Volume.data(), b.Volume.data(), slots * sizeof(double)) == 0 &&
         std::memcmp(a.Faces.data(), b.Faces.data(), slots * sizeof(std::int64_t)) == 0;
}

// The two jobs to the bit: how they ended, the run state, every sum and the report.
void RequireSameJobs(const Job& a, const Job& b) {
  Require(a.error == b.error, "the block size changed how the job ended");
  Require(a.passes == b.passes, "the block size changed the passes");
  Require(std::memcmp(&a.run.Datum, &b.run.Datum, sizeof(double)) == 0 &&
              std::memcmp(&a.run.LowestZ, &b.run.LowestZ, sizeof(double)) == 0 &&
              a.run.BelowDatum == b.run.BelowDatum,
          "the block size changed the datum");
  const Tallies& x = *a.tallies;
  const Tallies& y = *b.tallies;
  const double totals_x[] = {x.TotalHorizArea, x.TotalObliqueArea, x.TotalVolume};
  const double totals_y[] = {y.TotalHorizArea, y.TotalObliqueArea, y.TotalVolume};
  Require(x.FaceCount == y.FaceCount && x.LayerCount == y.LayerCount &&
              x.ColourCount == y.ColourCount &&
              std::memcmp(totals_x, totals_y, sizeof totals_x) == 0,
          "the block size changed the totals");
  Require(
      SameTable(x.Layers, y.Layers, x.LayerCount) && SameTable(x.Colours, y.Colours, x.ColourCount),
      "the block size changed a table");
  Require(a.report == b.report, "the block size changed the report");
}

// Reads the report line by line, knowing the layer names it must hold (they may hold any byte).
class ReportReader {
 public:
  explicit ReportReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  std::string_view Line() {
    const std::size_t end = text_.find("\r\n", pos_);
    Require(end != std::string_view::npos, "a report line without its CR LF");
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end + 2;
    return line;
  }
  // A line that begins with `start`; gives the rest of it.
  std::string_view LineAfter(std::string_view start) {
    Require(text_.substr(pos_, start.size()) == start, "a report line that does not start right");
    pos_ += start.size();
    return Line();
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The blank-separated fields of a line, from its end: the last `count` of them.
template <std::size_t Count>
std::array<std::string_view, Count> LastFields(std::string_view line) {
  std::array<std::string_view, Count> fields;
  for (std::size_t i = Count; i-- > 0;) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    const std::size_t blank = line.rfind(' ');
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    fields[i] = line.substr(start);
    line = line.substr(0, start);
  }
  return fields;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// A field of a finite number: an optional minus, digits, and with decimals a point and digits.
bool IsNumberField(std::string_view field, bool decimals) {
  if (!field.empty() && field.front() == '-') field.remove_prefix(1);
  if (!decimals) return IsDigits(field);
  const std::size_t point = field.find('.');
  return point != std::string_view::npos && IsDigits(field.substr(0, point)) &&
         IsDigits(field.substr(point + 1));
}

std::int64_t IntegerField(std::string_view field) {
  Require(IsNumberField(field, false), "an integer field that is no number");
  std::int32_t value = 0;
  Require(ParseInteger(field, value), "an integer field out of range");
  return value;
}

void RequireRealField(std::string_view field) {
  Require(IsNumberField(field, true), "a real field that is no finite number");
}

// The sums of a table row: plan area, true area, their ratio or the dashes, volume, faces.
void RequireRowSums(std::string_view sums, std::int64_t faces) {
  const auto fields = LastFields<5>(sums);
  RequireRealField(fields[0]);
  RequireRealField(fields[1]);
  Require(fields[2] == "----------" || IsNumberField(fields[2], true), "a ratio that is no number");
  RequireRealField(fields[3]);
  Require(IntegerField(fields[4]) == faces, "a row's face count is not its slot's");
  Require(faces >= 1, "a slot without a face");
}

void RequireSoundReport(const Job& job, const CountingSink& counted) {
  const Tallies& t = *job.tallies;
  const RunState& run = job.run;
  Require(ReportFiguresAreFinite(t), "a report of figures that are no numbers");

  ReportReader report(job.report);
  for (int i = 0; i < 5; ++i) report.Line();  // title, contact, heading
  Require(report.Line() == "Input file name: " + run.InputName, "the input-name line");
  report.Line();
  Require(IntegerField(LastFields<1>(report.Line())[0]) == t.FaceCount, "the face count line");
  for (int i = 0; i < 4; ++i) RequireRealField(LastFields<1>(report.Line())[0]);
  report.Line();
  Require(IntegerField(LastFields<1>(report.Line())[0]) == t.LayerCount, "the layer count line");
  Require(IntegerField(LastFields<1>(report.Line())[0]) == t.ColourCount, "the colour count line");
  report.Line();
  if (t.LayerCount > 1) {
    report.Line();
    report.Line();
    for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
      std::string start(t.Layers.Keys[slot].View());
      start += "       ";
      RequireRowSums(report.LineAfter(start), t.Layers.Faces[slot]);
    }
    Require(report.Line().empty(), "the layer table's closing line");
  }
  if (t.ColourCount > 1) {
    report.Line();
    report.Line();
    for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
      const std::string_view line = report.Line();
      Require(IntegerField(LastFields<6>(line)[0]) == t.Colours.Keys[slot], "a colour row's key");
      RequireRowSums(line, t.Colours.Faces[slot]);
    }
    Require(report.Line().empty(), "the colour table's closing line");
  }
  Require(report.AtEnd(), "more after the report's last table");

  // The counts are those of the faces read; the tables are in order.
  Require(t.FaceCount == counted.faces, "the face count is not that of the faces read");
  const auto distinct_layers = static_cast<std::int64_t>(counted.layers.size());
  const auto distinct_colours = static_cast<std::int64_t>(counted.colours.size());
  Require(t.LayerCount == std::min<std::int64_t>(distinct_layers, LayerCapacity),
          "the layer count is not that of the names read");
  Require(t.ColourCount == std::min<std::int64_t>(distinct_colours, ColourCapacity),
          "the colour count is not that of the numbers read");
  std::int64_t on_layers = 0;
  std::int64_t on_colours = 0;
  for (std::int32_t slot = 1; slot <= t.LayerCount; ++slot) {
    on_layers += t.Layers.Faces[slot];
    if (slot > 1) {
      Require(t.Layers.Keys[slot - 1].View() < t.Layers.Keys[slot].View(), "layers out of order");
    }
  }
  for (std::int32_t slot = 1; slot <= t.ColourCount; ++slot) {
    on_colours += t.Colours.Faces[slot];
    if (slot > 1) Require(t.Colours.Keys[slot - 1] < t.Colours.Keys[slot], "colours out of order");
  }
  Require(on_layers == counted.faces_on_layers, "the layer rows' faces are not the faces read");
  Require(on_colours == counted.faces_on_colours, "the colour rows' faces are not the faces read");
  // Areas are sums of areas, never below zero.
  Require(t.TotalHorizArea >= 0.0 && t.TotalObliqueArea >= 0.0, "a total area below zero");

  // The datum of the report leaves no corner below it: datum 0 when none lay below 0, else the
  // proposal for the lowest corner.
  if (job.passes == 1) {
    Require(!(counted.lowest_z < 0.0), "one pass over a corner below 0");
    Require(run.Datum == 0.0, "one pass at a datum other than 0");
  } else {
    Require(run.Datum == ProposedDatum(counted.lowest_z), "the datum is not the proposal");
    Require(!(counted.lowest_z < run.Datum), "a corner below the datum of the report");
  }
}

// ---------------------------------------------------------------- against the reference reader

// A drawing that places more faces than this is left out: its placements would take the
// fuzzer's time without reading anything new.
constexpr std::uint64_t PlacedFaceLimit = 2000;

// The faces the program's reader hands on, as they come.
class RecordingSink final : public FaceSink {
 public:
  void Face(const FaceRecord& face) override {
    reference::ReferenceFace seen;
    const Vertex* corners[] = {&face.P1, &face.P2, &face.P3, &face.P4};
    for (int k = 0; k < 4; ++k) {
      seen.Corners[3 * k] = corners[k]->X;
      seen.Corners[3 * k + 1] = corners[k]->Y;
      seen.Corners[3 * k + 2] = corners[k]->Z;
    }
    if (face.HasLayer) seen.Layer = std::string(face.LayerName.View());
    if (face.HasColour) seen.Colour = face.Colour;
    faces.push_back(std::move(seen));
  }
  std::vector<reference::ReferenceFace> faces;
};

// The program's reader over the whole file at one block size; gives 0 or the error number.
int ReadWithTheProgram(const std::string& path, std::size_t block, RecordingSink& sink) {
  TextFile file;
  ByteSource bytes(block);
  return ScanWholeFile(path, file, bytes, sink);
}

bool SameFaces(const std::vector<reference::ReferenceFace>& a,
               const std::vector<reference::ReferenceFace>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(a[i].Corners.data(), b[i].Corners.data(), sizeof a[i].Corners) != 0 ||
        a[i].Layer != b[i].Layer || a[i].Colour != b[i].Colour) {
      return false;
    }
  }
  return true;
}

// The same outcome from the program's reader, at a tiny block size and at the production one,
// as from the reference reader.
void RequireTheReferenceOutcome(const reference::ReferenceOutcome& want, const std::string& path,
                                std::size_t small_block) {
  for (std::size_t block : {small_block, ByteSource::DefaultBlockSize}) {
    RecordingSink sink;
    const int error = ReadWithTheProgram(path, block, sink);
    Require(error == want.Error, "the reader ended otherwise than the reference reader");
    if (error == 0) {
      Require(SameFaces(sink.faces, want.Faces), "the reader gave other faces than the reference");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InputFile input;
  static auto small_jobs = [] {
    std::array<std::unique_ptr<Job>, SmallBlocks.size()> jobs;
    for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i] = std::make_unique<Job>(SmallBlocks[i]);
    return jobs;
  }();
  static Job production(ByteSource::DefaultBlockSize);

  const reference::ReferenceOutcome expected = reference::ReadDrawing(
      std::string_view(reinterpret_cast<const char*>(data), size), PlacedFaceLimit);
  if (expected.OverLimit) return 0;

  input.Replace(data, size);
  RequireTheReferenceOutcome(expected, input.path, SmallBlocks[size % SmallBlocks.size()]);
  Job& small = *small_jobs[size % SmallBlocks.size()];
  RunJob(small, input.path);
  RunJob(production, input.path);
  // The block size must never change what a file yields.
  RequireSameJobs(small, production);

  CountingSink counted;
  const int scan_error = CountFaces(input.path, counted);
  // A figure that is no number ends the job at its face; the scan goes on past that face and may
  // meet a fault further on, or none.
  if (production.error == 0) {
    Require(scan_error == 0, "the scan failed where the job did not");
  } else if (production.error != ErrorCode::FloatingPointOverflow) {
    Require(scan_error == production.error, "the scan failed otherwise than the job");
  }
  if (production.error == 0) RequireSoundReport(production, counted);
  return 0;
}
