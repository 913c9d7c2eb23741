// A deterministic terrain DXF of any size, in the common form a DTM export takes: HEADER and
// ENTITIES sections and EOF, group codes right-aligned in three characters, CR LF or LF lines,
// triangles with P4 = P3 and some quadrilaterals, a dozen layers, colours 1 to 7 with some faces
// lacking group 62, coordinates of realistic magnitude. For the benchmark and the tests.
#include "bench/dtm_generator.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace dunexa::bench {

namespace {

constexpr int Layers = 12;
const char* const LayerNames[Layers] = {"GROUND", "ROCK", "ROAD", "WATER", "SLOPE-N", "SLOPE-S",
                                        "FILL",   "CUT",  "BERM", "DITCH", "Verge",   "TERRACE 1"};

// The height of the terrain at a grid point: gentle hills over a sloping plane.
double Height(long i, long j) {
  double x = static_cast<double>(i), y = static_cast<double>(j);
  return 250.0 + 0.01 * x - 0.004 * y + 12.0 * std::sin(x / 37.0) * std::cos(y / 53.0) +
         3.0 * std::sin((x + y) / 11.0);
}

class Writer {
 public:
  Writer(const char* path, bool lf) : file_(std::fopen(path, "wb")), end_(lf ? "\n" : "\r\n") {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  }
  ~Writer() {
    if (file_ != nullptr) std::fclose(file_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  bool Close() {
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return written && closed;
  }
  void Line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputs(end_, file_);
  }
  void Group(int code, std::string_view value) {
    char text[8];
    std::snprintf(text, sizeof text, "%3d", code);
    Line(text);
    Line(value);
  }
  void Real(int code, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    Group(code, text);
  }

 private:
  std::FILE* file_;
  const char* end_;
};

}  // namespace

bool WriteTerrainDxf(const std::string& path, long faces, bool lf) {
  Writer out(path.c_str(), lf);
  if (!out.IsOpen()) return false;
  out.Group(0, "SECTION");
  out.Group(2, "HEADER");
  out.Group(9, "$ACADVER");
  out.Group(1, "AC1009");
  out.Group(9, "$INSBASE");
  out.Real(10, 0.0);
  out.Real(20, 0.0);
  out.Real(30, 0.0);
  out.Group(0, "ENDSEC");
  out.Group(0, "SECTION");
  out.Group(2, "ENTITIES");
  // A grid of cells, each cut into two triangles, with every seventh cell kept whole as a
  // quadrilateral.
  const long columns = 1000;
  const double spacing = 2.5;
  const double x0 = 512345.1234, y0 = 4123456.5678;
  long written = 0;
  for (long cell = 0; written < faces; ++cell) {
    long i = cell % columns, j = cell / columns;
    double xa = x0 + spacing * static_cast<double>(i), xb = xa + spacing;
    double ya = y0 + spacing * static_cast<double>(j), yb = ya + spacing;
    double za = Height(i, j), zb = Height(i + 1, j), zc = Height(i + 1, j + 1),
           zd = Height(i, j + 1);
    struct Corner {
      double x, y, z;
    };
    Corner quad[4] = {{xa, ya, za}, {xb, ya, zb}, {xb, yb, zc}, {xa, yb, zd}};
    auto face = [&](const Corner& p1, const Corner& p2, const Corner& p3, const Corner& p4) {
      out.Group(0, "3DFACE");
      out.Group(8, LayerNames[(written / 97 + written % 5) % Layers]);
      if (written % 11 != 0) out.Group(62, std::to_string(1 + written % 7));
      const Corner* corners[4] = {&p1, &p2, &p3, &p4};
      for (int k = 0; k < 4; ++k) {
        out.Real(10 + k, corners[k]->x);
        out.Real(20 + k, corners[k]->y);
        out.Real(30 + k, corners[k]->z);
      }
      ++written;
    };
    if (cell % 7 == 3) {
      face(quad[0], quad[1], quad[2], quad[3]);
    } else {
      face(quad[0], quad[1], quad[2], quad[2]);
      if (written < faces) face(quad[0], quad[2], quad[3], quad[3]);
    }
  }
  out.Group(0, "ENDSEC");
  out.Group(0, "EOF");
  return out.Close();
}

}  // namespace dunexa::bench
