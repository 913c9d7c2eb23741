// The command line's grammar: options and files in any order, the usage errors that name what
// is wrong, the datum in the datum question's grammar, and the report's name for a file.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace dunexa {
namespace {

// getopt_long reorders the words it is given, so every parse gets a fresh copy.
CommandLine Parse(std::initializer_list<const char*> words) {
  // getopt_long starts at index 1, so the program's name has to fill index 0 or the first word
  // given would be skipped.
  std::vector<std::string> copies{"dunexa"};
  copies.insert(copies.end(), words.begin(), words.end());
  // The pointers are taken only once the vector is complete: a later insertion could move the
  // strings and leave them dangling.
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  // As in main, a null pointer ends the array and is not counted in argc.
  argv.push_back(nullptr);
  // The copies die on return, so whatever the result keeps of the words has to be its own.
  return ParseCommandLine(static_cast<int>(copies.size()), argv.data());
}

TEST(CommandLine, OptionsAndFilesInAnyOrder) {
  // The bare "--" ends the options, which is why "-c.dxf" counts as a file despite its dash.
  // "12,5" takes a comma as decimal sign and gives 12.5.
  const CommandLine line = Parse({"a.dxf", "-d", "12,5", "--strict-datum", "b.dxf", "-q",
                                  "--format=json", "--", "-c.dxf"});
  ASSERT_EQ(line.What, CommandLine::Action::Measure) << line.Problem;
  EXPECT_EQ(line.Datum, 12.5);
  EXPECT_TRUE(line.StrictDatum);
  EXPECT_TRUE(line.Quiet);
  EXPECT_EQ(line.Format, ResultFormatKind::Json);
  EXPECT_FALSE(line.Output);
  EXPECT_EQ(line.Files, (std::vector<std::string>{"a.dxf", "b.dxf", "-c.dxf"}));

  const CommandLine defaults = Parse({"site.dxf"});
  EXPECT_EQ(defaults.Datum, 0.0);
  EXPECT_FALSE(defaults.StrictDatum || defaults.Quiet);
  EXPECT_EQ(defaults.Format, ResultFormatKind::Text);

  // getopt_long accepts any unambiguous beginning of a long option, so "--form" stands for
  // "--format". The lone "-" is the value of -o and must not end up among the files.
  const CommandLine shortened = Parse({"--datum=-3", "--form", "csv", "-o", "-", "x.dxf"});
  ASSERT_EQ(shortened.What, CommandLine::Action::Measure) << shortened.Problem;
  EXPECT_EQ(shortened.Datum, -3.0);
  EXPECT_EQ(shortened.Format, ResultFormatKind::Csv);
  EXPECT_EQ(shortened.Output, "-");
}

TEST(CommandLine, LevelsInTheOrderGivenAndWhetherADatumWasGiven) {
  // The word after "--level" is its value even when it starts with a dash, so "-3" is a level and
  // not an option. The repeated 12,5 must stay: levels are neither sorted nor merged.
  const CommandLine line = Parse({"--level=12,5", "a.dxf", "--level", "-3", "--level=12,5", "-q"});
  ASSERT_EQ(line.What, CommandLine::Action::Measure) << line.Problem;
  EXPECT_EQ(line.Levels, (std::vector<double>{12.5, -3.0, 12.5}));
  EXPECT_FALSE(line.DatumGiven);
  // A datum of 0 equals the default, so the value alone cannot show that it was given; the flag
  // has to.
  EXPECT_TRUE(Parse({"-d", "0", "a.dxf"}).DatumGiven);
  EXPECT_TRUE(Parse({"a.dxf"}).Levels.empty());
  // With a datum, a run against levels takes every other option as a plain run does.
  const CommandLine with_datum =
      Parse({"--level=1", "--datum=0", "--strict-datum", "-o", "r.rep", "a.dxf"});
  ASSERT_EQ(with_datum.What, CommandLine::Action::Measure) << with_datum.Problem;
  EXPECT_TRUE(with_datum.DatumGiven && with_datum.StrictDatum);
}

TEST(CommandLine, HelpAndVersionNeedNoFile) {
  EXPECT_EQ(Parse({"--help"}).What, CommandLine::Action::Help);
  // The unknown option would be a usage error by itself, but help asked for ahead of it wins.
  EXPECT_EQ(Parse({"-h", "--bogus"}).What, CommandLine::Action::Help);
  EXPECT_EQ(Parse({"--version"}).What, CommandLine::Action::Version);
}

TEST(CommandLine, AUsageErrorNamesWhatIsWrong) {
  const struct {
    std::initializer_list<const char*> words;
    // Text that the problem must contain. The quotes are part of it, so a message naming '-qx' or
    // '--quiet=yes' would not pass for '-x' or '--quiet'.
    const char* named;
  } cases[] = {
      {{"--bogus", "a.dxf"}, "'--bogus'"},
      {{"--bogus=1", "a.dxf"}, "'--bogus'"},
      {{"-x", "a.dxf"}, "'-x'"},
      {{"-qx", "a.dxf"}, "'-x'"},
      {{"--quiet=yes", "a.dxf"}, "'--quiet'"},
      {{"a.dxf", "-d"}, "'-d'"},
      {{"a.dxf", "--datum"}, "'--datum'"},
      {{"-d", "1e3", "a.dxf"}, "'1e3'"},
      {{"-d", "x", "a.dxf"}, "'x'"},
      {{"-d", "2e31", "a.dxf"}, "'2e31'"},
      {{"--format=xml", "a.dxf"}, "'xml'"},
      {{"--format=JSON", "a.dxf"}, "'JSON'"},
      {{"--level=x", "a.dxf"}, "'x'"},
      {{"--level=", "a.dxf"}, "level ''"},
      {{"--level=1e3", "a.dxf"}, "'1e3'"},
      {{"--level=inf", "a.dxf"}, "'inf'"},
      {{"--level=nan", "a.dxf"}, "'nan'"},
      {{"--level=2000000000000000000000000000000", "a.dxf"}, "'2000000000000000000000000000000'"},
      {{"--level=1", "--level=1.5.", "a.dxf"}, "'1.5.'"},
      {{"a.dxf", "--level"}, "'--level'"},
      // Against levels alone no report is written and no corner refused.
      {{"--level=1", "-o", "r.rep", "a.dxf"}, "needs --datum"},
      {{"--level=1", "--strict-datum", "a.dxf"}, "needs --datum"},
      {{"--level=1", "-d", "0", "-o", "-", "a.dxf"}, "no room"},
      {{"-o", "", "a.dxf"}, "empty"},
      {{"-o", "r.rep", "a.dxf", "b.dxf"}, "one FILE"},
      {{"-q"}, "no FILE"},
      {{}, "no FILE"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.words);
    // The words are joined only to label a failure; the case without words gives an empty label.
    std::string words;
    for (const char* word : c.words) words += std::string(word) + " ";
    EXPECT_EQ(line.What, CommandLine::Action::Usage) << words;
    EXPECT_NE(line.Problem.find(c.named), std::string::npos) << words << ": " << line.Problem;
  }
}

TEST(CommandLine, TheDatumInTheGrammarOfTheDatumQuestion) {
  const std::pair<const char*, double> good[] = {
      {"0", 0.0},  {"12,5", 12.5},  {"-3.25", -3.25}, {"+7", 7.0},
      {",5", 0.5}, {"100.", 100.0},
  };
  for (auto [text, value] : good) {
    // No case below expects 99, so a parse that reports success without storing a value is caught.
    double datum = 99.0;
    EXPECT_TRUE(ParseDatum(text, datum)) << text;
    EXPECT_EQ(datum, value) << text;
  }
  double datum = 0.0;
  // Written out in full, 1e30 is still accepted in the negative, while the longest refused text
  // below starts with 2: size is limited, not only form.
  EXPECT_TRUE(ParseDatum("-1000000000000000000000000000000", datum));
  EXPECT_EQ(datum, -1e30);
  for (const char* text : {"", "-", "1e3", "1,2,3", "1 ", " 1", "abc", "0x10", "nan", "inf",
                           "2000000000000000000000000000000", "--1"}) {
    // Set anew for each text, because a refused one must leave the caller's datum as it was. "1 "
    // and "1,2,3" show that a valid beginning is not enough: the whole text has to be a number.
    datum = 42.0;
    EXPECT_FALSE(ParseDatum(text, datum)) << text;
    EXPECT_EQ(datum, 42.0) << text;
  }
}

TEST(CommandLine, TheReportIsTheFileWithItsExtensionReplacedByRep) {
  // Only the last dot of the file's own name starts an extension: "a.b.dxf" keeps "a.b", and the
  // dot in "data.v2/site" belongs to the directory. A name's leading dot starts none, so ".hidden"
  // gains ".rep", whereas the bare dot ending "site." is replaced.
  const std::pair<const char*, const char*> cases[] = {
      {"site.dxf", "site.rep"},
      {"SITE.DXF", "SITE.rep"},
      {"site", "site.rep"},
      {"a.b.dxf", "a.b.rep"},
      {"data/site.dxf", "data/site.rep"},
      {"data.v2/site", "data.v2/site.rep"},
      {".hidden", ".hidden.rep"},
      {"dir/.hidden", "dir/.hidden.rep"},
      {"site.", "site.rep"},
      {"/srv/dtm/x.y.z", "/srv/dtm/x.y.rep"},
  };
  for (auto [file, report] : cases) EXPECT_EQ(ReportPathFor(file), report) << file;
}

}  // namespace
}  // namespace dunexa
