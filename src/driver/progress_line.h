// The command line's progress line: on a terminal on standard error, once a pass has run for
// half a second, the file, the share of its bytes read and the rate, drawn again at most ten
// times a second on the same line and erased when the pass ends.
// Not doing: deciding whether there is a terminal (the command line does), any other output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "driver/job.h"

namespace dunexa {

class ProgressLine final : public JobProgress {
 public:
  // The line waits this long before it shows, and lets at least this much pass between draws.
  static constexpr double ShowAfterSeconds = 0.5;
  static constexpr double RedrawSeconds = 0.1;

  // `clock` gives seconds from any start; `write` puts bytes on the terminal; `columns` gives
  // the terminal's width, asked at the start of every pass.
  ProgressLine(std::function<double()> clock, std::function<void(std::string_view)> write,
               std::function<int()> columns);

  // The file the next passes read, as the user named it.
  void ForFile(std::string_view name);
  void PassBegins(const RunState& run, int pass) override;
  void BlockRead(std::uint64_t bytes_read, std::uint64_t size_at_open) override;
  void PassEnds(const RunState& run) override;
  // Erases the line when it is shown: at the end of a pass and after a failure.
  void Erase();

 private:
  std::function<double()> clock_;
  std::function<void(std::string_view)> write_;
  std::function<int()> columns_;
  std::string name_;
  int pass_ = 0;
  int width_ = 80;
  double started_ = 0.0;
  double drawn_ = 0.0;
  bool shown_ = false;
};

}  // namespace dunexa
