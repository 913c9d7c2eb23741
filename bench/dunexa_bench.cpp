// The benchmark: writes a deterministic terrain DXF of any size, and runs the main job over a
// DXF headless (the passes with their datum corrections, then the report) through the same code
// as the program, next to a plain line count of the same file measured in the same process.
//
//   dunexa-bench --make-dtm FACES PATH [--lf] [--colour-column] [--r2000] [--g17 | --fixed16]
//                [--block]
//   dunexa-bench --make-dtm FACES PATH --binary [--r2000] [--g17 | --fixed16] [--block]
//   dunexa-bench PATH [DATUM]
//   dunexa-bench --once PATH [DATUM]   (the job alone, once: to time the whole process)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bench/dtm_generator.h"
#include "driver/job.h"
#include "driver/run_state.h"
#include "platform/program_end.h"
#include "tallies/tallies.h"

namespace {

using dunexa::RunState;
using dunexa::Tallies;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// LF bytes in a block, sixteen at a time where the processor has SSE2 (as `wc -l` counts).
long CountNewlines(const char* p, std::size_t n) {
  long count = 0;
  std::size_t i = 0;
#ifdef __SSE2__
  // Each match adds one to its byte lane; the lanes are summed before any can overflow.
  const __m128i newline = _mm_set1_epi8('\n');
  while (i + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
    }
    __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
  }
#endif
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}

// The baseline: the lines of the file counted with large reads and a plain byte count, as
// `wc -l` does.
long CountLines(const char* path) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) {
    std::perror(path);
    std::exit(2);
  }
  constexpr std::size_t Block = 256 * 1024;
  std::unique_ptr<char[]> buffer(new char[Block]);
  long lines = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer.get(), Block)) > 0) {
    lines += CountNewlines(buffer.get(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return lines;
}

struct Job {
  RunState run;
  Tallies tallies;
  int passes = 0;
};

// Names the input and the report; false when the path does not end in .dxf.
bool SetUpJob(Job& job, const char* path) {
  std::string name(path);
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".dxf") != 0) {
    std::fprintf(stderr, "dunexa-bench: the file must end in .dxf\n");
    return false;
  }
  // The names as the program fills them for the same file typed without its extension, so
  // that the report is the program's byte for byte.
  const std::string base = name.substr(0, name.size() - 4);
  job.run.InputName = dunexa::FileNameField(name);
  job.run.ReportName = dunexa::FileNameField(base + ".rep");
  job.run.InputPath = name;
  job.run.ReportPath = base + ".rep";
  return true;
}

// The program's own job, showing nothing and taking the proposed datum whenever a corner lies
// below the datum, then writing the report. Gives 0 or the error number of a failure.
int RunJobOnce(Job& job, double datum) {
  job.passes = 0;
  try {
    dunexa::NullProgress progress;
    dunexa::TakeProposal proposal;
    job.run.Datum = datum;
    job.passes = dunexa::RunJob(job.run, job.tallies, progress, proposal).Passes;
  } catch (const dunexa::RunError& error) {
    std::fprintf(stderr, "dunexa-bench: run-time failure %d at %u:%u\n", error.Code(),
                 static_cast<unsigned>(error.Where().SourceFile),
                 static_cast<unsigned>(error.Where().Line));
    return error.Code();
  }
  return 0;
}

// One job and nothing else, to be timed as a whole process beside another command.
int RunMainJobOnce(const char* path, double datum) {
  static Job job;
  if (!SetUpJob(job, path)) return 2;
  auto start = std::chrono::steady_clock::now();
  if (int code = RunJobOnce(job, datum); code != 0) return code;
  std::printf("main job once: %.3f s, %d pass(es), %ld faces\n", Seconds(start), job.passes,
              static_cast<long>(job.tallies.FaceCount));
  return 0;
}

int RunMainJob(const char* path, double datum) {
  static Job job;
  if (!SetUpJob(job, path)) return 2;
  // The job and the line count take turns, after a warm-up of each; the medians are quoted.
  constexpr int Rounds = 5;
  double job_times[Rounds], count_times[Rounds];
  long lines = CountLines(path);
  for (int round = -1; round < Rounds; ++round) {
    auto count_start = std::chrono::steady_clock::now();
    lines = CountLines(path);
    double count_seconds = Seconds(count_start);
    auto start = std::chrono::steady_clock::now();
    if (int code = RunJobOnce(job, datum); code != 0) return code;
    if (round >= 0) {
      job_times[round] = Seconds(start);
      count_times[round] = count_seconds;
    }
  }
  std::sort(job_times, job_times + Rounds);
  std::sort(count_times, count_times + Rounds);
  double seconds = job_times[Rounds / 2];
  double count_seconds = count_times[Rounds / 2];

  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  long bytes = 0;
  if (int fd = ::open(path, O_RDONLY); fd >= 0) {
    bytes = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
  }
  double mb = static_cast<double>(bytes) / 1e6;
  std::printf(
      "main job: %.3f s (median of 5), %d pass(es), %.0f MB/s, %.0f faces/s, %ld faces, peak RSS "
      "%.1f MiB; "
      "line count: %.3f s (%ld lines); ratio %.2f\n",
      seconds, job.passes, mb * job.passes / seconds,
      static_cast<double>(job.tallies.FaceCount) * job.passes / seconds,
      static_cast<long>(job.tallies.FaceCount), static_cast<double>(usage.ru_maxrss) / 1024.0,
      count_seconds, lines, seconds / count_seconds);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: dunexa-bench --make-dtm FACES PATH [--lf] [--colour-column] [--r2000]\n"
               "                    [--g17 | --fixed16] [--block]\n"
               "       dunexa-bench --make-dtm FACES PATH --binary [--r2000] [--g17 | --fixed16]\n"
               "                    [--block]\n"
               "       dunexa-bench PATH [DATUM]\n"
               "       dunexa-bench --once PATH [DATUM]\n");
  return 2;
}

// FACES and PATH in that order, with the options of the form before, between or after them.
// A binary file has no lines: --binary takes neither --lf nor --colour-column. --r2000 writes
// the layout of release 2000 (LF lines and colours in six columns in text, 16-bit codes in
// binary); --g17 writes every coordinate at 17 significant digits, --fixed16 at 16 with their
// trailing zeros.
int MakeDtm(int argc, char** argv) {
  dunexa::bench::DtmForm form;
  const char* words[2] = {nullptr, nullptr};
  int count = 0;
  int digit_forms = 0;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lf") == 0) {
      form.Lf = true;
    } else if (std::strcmp(argv[i], "--colour-column") == 0) {
      form.ColourColumn = true;
    } else if (std::strcmp(argv[i], "--binary") == 0) {
      form.Binary = true;
    } else if (std::strcmp(argv[i], "--r2000") == 0) {
      form.R2000 = true;
    } else if (std::strcmp(argv[i], "--g17") == 0) {
      form.Reals = dunexa::bench::DtmReals::SeventeenDigits;
      ++digit_forms;
    } else if (std::strcmp(argv[i], "--fixed16") == 0) {
      form.Reals = dunexa::bench::DtmReals::SixteenDigits;
      ++digit_forms;
    } else if (std::strcmp(argv[i], "--block") == 0) {
      form.InBlock = true;
    } else if (count == 2) {
      return Usage();
    } else {
      words[count++] = argv[i];
    }
  }
  if (count != 2 || digit_forms > 1 || (form.Binary && (form.Lf || form.ColourColumn))) {
    return Usage();
  }
  char* rest = nullptr;
  const long faces = std::strtol(words[0], &rest, 10);
  if (rest == words[0] || *rest != '\0' || faces < 0) return Usage();
  if (dunexa::bench::WriteTerrainDxf(words[1], faces, form)) return 0;
  std::perror(words[1]);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--make-dtm") == 0) return MakeDtm(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--once") == 0) {
    if (argc != 3 && argc != 4) return Usage();
    return RunMainJobOnce(argv[2], argc == 4 ? std::atof(argv[3]) : 0.0);
  }
  if (argc == 2 || argc == 3) return RunMainJob(argv[1], argc == 3 ? std::atof(argv[2]) : 0.0);
  return Usage();
}
