// The progress line: drawn from the start of the line, with the rest of the line erased, so that
// a shorter line leaves nothing of a longer one.
#include "driver/progress_line.h"

#include <cstdio>
#include <utility>

namespace dunexa {

namespace {

constexpr std::string_view EraseLine = "\r\x1b[K";

// A name as the terminal may be given it: a control byte would move the cursor or change its
// state, so it shows as '?'.
std::string Printable(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::function<double()> clock,
                           std::function<void(std::string_view)> write,
                           std::function<int()> columns)
    : clock_(std::move(clock)), write_(std::move(write)), columns_(std::move(columns)) {}

void ProgressLine::ForFile(std::string_view name) { name_ = Printable(name); }

void ProgressLine::PassBegins(const RunState&, int pass) {
  Erase();
  pass_ = pass;
  width_ = columns_();
  started_ = clock_();
}

void ProgressLine::BlockRead(std::uint64_t bytes_read, std::uint64_t size_at_open) {
  const double now = clock_();
  const double running = now - started_;
  if (running < ShowAfterSeconds || (shown_ && now - drawn_ < RedrawSeconds)) return;
  const double share = size_at_open == 0 ? 100.0
                                         : 100.0 * static_cast<double>(bytes_read) /
                                               static_cast<double>(size_at_open);
  const double rate = static_cast<double>(bytes_read) / 1e6 / running;
  char figures[64];
  int length = std::snprintf(figures, sizeof figures, ": %3.0f%% read, %.0f MB/s",
                             share > 100 ? 100 : share, rate);
  if (pass_ > 1 && length > 0 && static_cast<std::size_t>(length) < sizeof figures) {
    std::snprintf(figures + length, sizeof figures - static_cast<std::size_t>(length),
                  ", pass %d", pass_);
  }
  // The line stays shorter than the terminal, so that it never wraps: a long name loses its
  // start.
  std::string name = name_;
  const std::size_t room = static_cast<std::size_t>(width_ > 20 ? width_ - 1 : 19);
  const std::size_t used = std::string_view(figures).size();
  if (name.size() + used > room) {
    const std::size_t keep = room > used + 3 ? room - used - 3 : 0;
    name = "..." + name.substr(name.size() - keep);
  }
  std::string line(EraseLine);
  line += name;
  line += figures;
  write_(line);
  shown_ = true;
  drawn_ = now;
}

void ProgressLine::PassEnds(const RunState&) { Erase(); }

void ProgressLine::Erase() {
  if (!shown_) return;
  write_(EraseLine);
  shown_ = false;
}

}  // namespace dunexa
