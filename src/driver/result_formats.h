// What the command line writes on standard output for each file, in each of its formats: a
// short summary in text, rows of CSV, or one JSON object a line, and in a run with levels the
// cut and fill against each (tables, rows of their own, an array of the object). One class per
// format; a figure is read from the tallies after the job, in the report's order.
// Not doing: the report itself, any writing (the command line writes what these give), any
// message on standard error.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/job.h"
#include "dxf/input_place.h"

namespace dunexa {

struct Tallies;

enum class ResultFormatKind { Text, Csv, Json };

// A file the job measured.
struct MeasuredFile {
  std::string_view File;    // as given on the command line
  std::string_view Report;  // where the report went; empty when no report file was written
  JobResult Job;
  double DatumUsed = 0.0;
  // False for a run against levels alone: no datum was measured, so there is no volume.
  bool DatumMeasured = true;
};

// A file that failed: its error number and where in the input it was met.
struct FailedFile {
  std::string_view File;
  int Error = 0;
  InputPlace Place;
};

class ResultFormat {
 public:
  virtual ~ResultFormat() = default;
  // What comes before the first file.
  virtual std::string Start() const { return {}; }
  virtual std::string Measured(const MeasuredFile& file, const Tallies& tallies) const = 0;
  virtual std::string Failed(const FailedFile& file) const = 0;
};

// `levels`: the run measures against levels (the tallies' Levels), and each file's output gives
// them too.
std::unique_ptr<ResultFormat> MakeResultFormat(ResultFormatKind kind, bool levels = false);

// A double in its shortest form that reads back as the same double ("130", "151.98424", "1e+30").
std::string ShortestText(double value);

}  // namespace dunexa
