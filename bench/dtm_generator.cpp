// A deterministic terrain DXF of any size, in the common form a DTM export takes: HEADER and
// ENTITIES sections and EOF, triangles with P4 = P3 and some quadrilaterals, a dozen layers,
// colours 1 to 7 with some faces lacking group 62, coordinates of realistic magnitude, with four
// decimals or at full precision. The text form has group codes right-aligned in three
// characters, CR LF or LF lines, and colours alone on their lines or right-aligned in six
// columns; the layout is release 12's, or release 2000's with handles, owners and subclass
// markers; the binary form is the same drawing as a file of that release writes it. The faces
// may stand in one block definition instead, placed once by an INSERT at the origin. For the
// benchmark and the tests.
#include "bench/dtm_generator.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dxf/binary_pairs.h"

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

// Writes groups in the file's form: as two text lines, or as a one-byte code and a value typed
// by the code (strings NUL-ended, reals of 8 bytes, 16-bit integers, all little-endian).
class Writer {
 public:
  Writer(const char* path, const DtmForm& form)
      : file_(std::fopen(path, "wb")), form_(form), end_(form.Lf || form.R2000 ? "\n" : "\r\n") {
    if (file_ == nullptr) return;
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    if (form_.Binary) Bytes(BinaryDxfSentinel);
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
  void Group(int code, std::string_view value) {
    if (form_.Binary) {
      Code(code);
      Bytes(value);
      std::fputc('\0', file_);
      return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%3d", code);
    Line(text);
    Line(value);
  }
  // A real in the form's digits: the binary form holds the double those digits read as.
  void Real(int code, double value) {
    static constexpr const char* Formats[] = {"%.4f", "%.17g", "%#.16g"};
    char text[40];
    std::snprintf(text, sizeof text, Formats[static_cast<int>(form_.Reals)], value);
    if (!form_.Binary) {
      Group(code, text);
      return;
    }
    Code(code);
    Little(std::bit_cast<std::uint64_t>(std::strtod(text, nullptr)), 8);
  }
  // A colour number: alone on its line, or right-aligned in six columns.
  void Colour(int code, int value) { Integer(code, value, form_.ColourColumn || form_.R2000); }
  // A 16-bit integer alone on its line.
  void Integer(int code, int value, bool in_six_columns = false) {
    if (form_.Binary) {
      Code(code);
      Little(static_cast<std::uint16_t>(value), 2);
      return;
    }
    char text[16];
    std::snprintf(text, sizeof text, in_six_columns ? "%6d" : "%d", value);
    Group(code, text);
  }

 private:
  void Line(std::string_view text) {
    Bytes(text);
    std::fputs(end_, file_);
  }
  void Bytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), file_); }
  // Release 2000 writes 16 bits for every code; release 12 one byte, and every code of its
  // drawing is below 255.
  void Code(int code) {
    if (form_.R2000) {
      Little(static_cast<std::uint16_t>(code), 2);
    } else {
      std::fputc(code, file_);
    }
  }
  void Little(std::uint64_t value, int count) {
    for (int k = 0; k < count; ++k) std::fputc(static_cast<int>((value >> (8 * k)) & 0xFF), file_);
  }

  std::FILE* file_;
  DtmForm form_;
  const char* end_;
};

}  // namespace

bool WriteTerrainDxf(const std::string& path, long faces, bool lf) {
  DtmForm form;
  form.Lf = lf;
  return WriteTerrainDxf(path, faces, form);
}

bool WriteTerrainDxf(const std::string& path, long faces, const DtmForm& form) {
  Writer out(path.c_str(), form);
  if (!out.IsOpen()) return false;
  out.Group(0, "SECTION");
  out.Group(2, "HEADER");
  // Release 2000 numbers every entity: the faces take the handles from FirstHandle on, and the
  // seed is the next free one. Each face belongs to the model space's block record.
  constexpr long FirstHandle = 0x100;
  char handle[24];
  out.Group(9, "$ACADVER");
  out.Group(1, form.R2000 ? "AC1015" : "AC1009");
  if (form.R2000) {
    std::snprintf(handle, sizeof handle, "%lX", FirstHandle + faces);
    out.Group(9, "$HANDSEED");
    out.Group(5, handle);
  }
  out.Group(9, "$INSBASE");
  out.Real(10, 0.0);
  out.Real(20, 0.0);
  out.Real(30, 0.0);
  out.Group(0, "ENDSEC");
  out.Group(0, "SECTION");
  if (form.InBlock) {
    out.Group(2, "BLOCKS");
    out.Group(0, "BLOCK");
    out.Group(8, "0");
    out.Group(2, "TERRAIN");
    out.Integer(70, 0);
    out.Real(10, 0.0);
    out.Real(20, 0.0);
    out.Real(30, 0.0);
    out.Group(3, "TERRAIN");
  } else {
    out.Group(2, "ENTITIES");
  }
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
      if (form.R2000) {
        std::snprintf(handle, sizeof handle, "%lX", FirstHandle + written);
        out.Group(5, handle);
        out.Group(330, "1F");
        out.Group(100, "AcDbEntity");
      }
      out.Group(8, LayerNames[(written / 97 + written % 5) % Layers]);
      if (written % 11 != 0) out.Colour(62, static_cast<int>(1 + written % 7));
      if (form.R2000) out.Group(100, "AcDbFace");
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
  if (form.InBlock) {
    out.Group(0, "ENDBLK");
    out.Group(8, "0");
    out.Group(0, "ENDSEC");
    out.Group(0, "SECTION");
    out.Group(2, "ENTITIES");
    out.Group(0, "INSERT");
    out.Group(8, "0");
    out.Group(2, "TERRAIN");
    out.Real(10, 0.0);
    out.Real(20, 0.0);
    out.Real(30, 0.0);
  }
  out.Group(0, "ENDSEC");
  out.Group(0, "EOF");
  return out.Close();
}

}  // namespace dunexa::bench
