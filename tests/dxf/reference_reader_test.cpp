// The plain reference reader held to the reader's fixtures: every file of tests/fixtures/readers
// gives, through the reference reader and the program's measures, tallies and report, the report
// kept beside it byte for byte, or its error number. The expected reports were worked out
// independently of both (see the fixtures' cases.tsv).
#include "support/reference_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/run_state.h"
#include "dxf/face_record.h"
#include "geometry/face_measures.h"
#include "support/test_support.h"
#include "tallies/report_file.h"
#include "tallies/tallies.h"
#include "tallies/tally_ordering.h"

namespace dunexa {
namespace {

FaceRecord RecordOf(const reference::ReferenceFace& face) {
  FaceRecord record;
  Vertex* corners[] = {&record.P1, &record.P2, &record.P3, &record.P4};
  for (int k = 0; k < 4; ++k) {
    *corners[k] = Vertex{face.Corners[3 * k], face.Corners[3 * k + 1], face.Corners[3 * k + 2]};
  }
  record.HasLayer = face.Layer.has_value();
  if (face.Layer) {
    record.LayerName.Length = static_cast<std::uint8_t>(face.Layer->size());
    face.Layer->copy(record.LayerName.Text, face.Layer->size());
  }
  record.HasColour = face.Colour.has_value();
  record.Colour = face.Colour.value_or(0);
  return record;
}

// The report of the faces as the program writes it after one pass at `datum`.
std::string ReportOf(const reference::ReferenceOutcome& outcome, const std::string& file,
                     double datum) {
  const auto tallies = test::FreshTallies();
  for (const auto& face : outcome.Faces) {
    const FaceRecord record = RecordOf(face);
    const std::int32_t layer = record.HasLayer ? FindOrAddLayer(*tallies, record.LayerName) : 0;
    const std::int32_t colour = record.HasColour ? FindOrAddColour(*tallies, record.Colour) : 0;
    ++tallies->FaceCount;
    AddFaceToTallies(*tallies, MeasureFace(record, datum).Measures, layer, colour);
  }
  SortTallies(*tallies);
  const std::string name = FileNameField(file);
  return ReportText(ReportHeader{name, datum}, *tallies);
}

TEST(ReferenceReader, EveryFixtureGivesItsReportOrItsError) {
  const std::vector<test::ReaderCase> cases = test::ReaderCases();
  ASSERT_FALSE(cases.empty());
  for (const test::ReaderCase& c : cases) {
    SCOPED_TRACE(c.File + ": " + c.What);
    const reference::ReferenceOutcome outcome =
        reference::ReadDrawing(test::ReadFile(test::Fixture("readers/" + c.File)));
    ASSERT_FALSE(outcome.OverLimit);
    ASSERT_EQ(outcome.Error, c.Error);
    if (c.Error == 0) {
      EXPECT_EQ(ReportOf(outcome, c.File, c.Datum),
                test::ReadFile(test::Fixture("readers/" + c.Base() + ".rep")));
    }
  }
}

}  // namespace
}  // namespace dunexa
