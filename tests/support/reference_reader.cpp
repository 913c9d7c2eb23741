// The reference reader: the file split into pairs, the pairs into entities, definitions kept
// whole, and each model-space INSERT expanded where it stands. Plain code over plain containers.
#include "support/reference_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <memory>

#include "dxf/placement.h"

namespace dunexa::reference {

namespace {

// Turns the bytes of a drawing into a flat list of faces or one error number. ReadDrawing picks a
// text or binary pair reader, and Drawing::Read takes from it a code and then one value, in strict
// alternation. A code 0 closes the entity before it: inside a definition the entity is stored;
// outside one a model-space face is handed on at once, and an INSERT is first resolved and
// counted, then expanded recursively. Refused input is thrown as a Fault and caught in
// ReadDrawing, which drops the faces gathered so far.
constexpr int CutShort = 100;
constexpr int Damaged = 106;
constexpr int TooDeep = 202;
constexpr int TooMany = 215;

constexpr std::size_t NameLimit = 255;
constexpr int PlacementChainLimit = 64;
constexpr std::uint64_t FaceCountLimit = std::uint64_t{1} << 32;

// A fault ends the reading with its error number.
struct Fault {
  int Error;
};

[[noreturn]] void Fail(int error) { throw Fault{error}; }

// ------------------------------------------------------------------------------- numbers

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A sign, then decimal digits within 32 bits, or "$" and hexadecimal digits of at most 32 bits.
std::optional<std::int32_t> IntegerOf(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  if (text[0] == '$') {
    text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Hexadecimal digits give the bit pattern of the word, so "$FFFFFFFF" is -1. A minus sign
    // takes the two's complement: "-$1" becomes 0xFFFFFFFF, again -1. The check after each digit
    // keeps bits from overflowing, however long the text.
    std::uint64_t bits = 0;
    for (char c : text) {
      if (HexDigit(c) < 0) return std::nullopt;
      bits = bits * 16 + static_cast<std::uint64_t>(HexDigit(c));
      if (bits > 0xFFFFFFFFu) return std::nullopt;
    }
    std::uint32_t word = static_cast<std::uint32_t>(bits);
    if (negative) word = ~word + 1;
    return static_cast<std::int32_t>(word);
  }
  std::int64_t value = 0;
  for (char c : text) {
    if (!IsDecimalDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // The bound lets 2147483648 through, one more than INT32_MAX, because with a minus sign it is
    // INT32_MIN; without the sign the range check below refuses it.
    if (value > (std::int64_t{1} << 31)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// A sign; digits, a point and digits, where either run of digits may be missing but not both
// unless the point stands (a point alone is 0); then "E" or "e" and an integer exponent of
// magnitude below 4999. Too large for a double is no number; too small is 0.
std::optional<double> RealOf(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  std::string fraction;
  while (i < text.size() && IsDecimalDigit(text[i])) digits += text[i++];
  bool point = false;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && IsDecimalDigit(text[i])) fraction += text[i++];
  }
  if (digits.empty() && fraction.empty() && !point) return std::nullopt;
  std::int32_t exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    // The exponent follows the integer grammar, so "1E$10" means 1e16, and "1E" with nothing after
    // it is no number. It must take up the whole rest of the text, which is why i then jumps to
    // the end.
    const std::optional<std::int32_t> e = IntegerOf(text.substr(i + 1));
    if (!e || *e <= -4999 || *e >= 4999) return std::nullopt;
    exponent = *e;
    i = text.size();
  }
  if (i != text.size()) return std::nullopt;
  // A point without digits, as in "." or "-.E5", is zero whatever its exponent, and keeps its
  // sign.
  if (digits.empty() && fraction.empty()) return negative ? -0.0 : 0.0;
  // strtod gets a rebuilt text with digits on both sides of the point: ".5" goes in as "0.5e0".
  // Forms that strtod would take by itself, such as "inf" or "0x10", have been refused by the
  // grammar above.
  const std::string plain = std::string(negative ? "-" : "") + (digits.empty() ? "0" : digits) +
                            "." + (fraction.empty() ? "0" : fraction) + "e" +
                            std::to_string(exponent);
  errno = 0;
  const double value = std::strtod(plain.c_str(), nullptr);
  // Overflow, as from 1E400, comes back as infinity and is refused, while 1E-400 underflows to 0
  // and is kept.
  if (std::isinf(value)) return std::nullopt;
  return value;
}

// The first run of bytes above 32.
std::string_view FirstRun(std::string_view line) {
  // The casts matter where char is signed: a byte of 128 or more would otherwise compare as
  // negative and count as a blank. A blank line gives an empty run, which both number grammars
  // refuse.
  std::size_t start = 0;
  while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
  std::size_t end = start;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
  return line.substr(start, end - start);
}

// ------------------------------------------------------------------------------- pairs

// The pairs of a file: a code, then its value read as the entity asks for it. The end of the
// file where a code is due, or inside a pair, is error 100.
class Pairs {
 public:
  virtual ~Pairs() = default;
  virtual std::int16_t Code() = 0;
  virtual std::string Text() = 0;
  virtual double Real() = 0;
  virtual std::int32_t Integer() = 0;
  virtual void Skip() = 0;
};

// Splits the whole text into lines up front, and NextLine hands them out one at a time. The lines
// are views into the caller's bytes, which must outlive the reader.
class TextPairs final : public Pairs {
 public:
  explicit TextPairs(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // The text is cut at the first Ctrl-Z before it is split, so a pair broken by it simply runs
    // out of lines. With no Ctrl-Z, find gives npos and the text stays whole.
    text = text.substr(0, text.find('\x1a'));
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] != '\r' && text[i] != '\n') {
        ++i;
        continue;
      }
      lines_.push_back(text.substr(start, i - start));
      // CR LF is one line end: in "0\r\nEOF" the CR at index 1 moves i to 3. Taken as two, it
      // would add an empty line and put codes and values out of step.
      i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    }
    // A last line without a line end still counts, while a text that ends in one gets no extra
    // empty line.
    if (start < text.size()) lines_.push_back(text.substr(start));
  }

  std::int16_t Code() override {
    std::string_view line = NextLine();
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    const std::optional<std::int32_t> code =
        line.size() <= 32 ? IntegerOf(line) : std::optional<std::int32_t>();
    if (!code) Fail(Damaged);
    // Codes wrap to 16 bits: 65544 reads as 8 and 65535 as -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(*code));
  }
  std::string Text() override { return std::string(NextLine()); }
  double Real() override {
    const std::string_view run = FirstRun(NextLine());
    const std::optional<double> value = run.size() <= 64 ? RealOf(run) : std::nullopt;
    if (!value) Fail(Damaged);
    return *value;
  }
  std::int32_t Integer() override {
    const std::string_view run = FirstRun(NextLine());
    const std::optional<std::int32_t> value =
        run.size() <= 32 ? IntegerOf(run) : std::optional<std::int32_t>();
    if (!value) Fail(Damaged);
    return *value;
  }
  void Skip() override { NextLine(); }

 private:
  std::string_view NextLine() {
    if (next_ == lines_.size()) Fail(CutShort);
    return lines_[next_++];
  }
  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
};

class BinaryPairs final : public Pairs {
 public:
  enum class Type { None, Text, Real, Int16, Int32, Int64, Flag, Chunk };

  // The first matching range wins, so the single code 1004 has to stand before 1000 to 1009, which
  // would otherwise make it a string.
  static Type TypeOf(int code) {
    struct Range {
      int first, last;
      Type type;
    };
    static constexpr Range Ranges[] = {
        {0, 9, Type::Text},         {10, 59, Type::Real},       {60, 79, Type::Int16},
        {90, 99, Type::Int32},      {100, 102, Type::Text},     {105, 105, Type::Text},
        {110, 149, Type::Real},     {160, 169, Type::Int64},    {170, 179, Type::Int16},
        {210, 239, Type::Real},     {270, 289, Type::Int16},    {290, 299, Type::Flag},
        {300, 309, Type::Text},     {310, 319, Type::Chunk},    {320, 369, Type::Text},
        {370, 389, Type::Int16},    {390, 399, Type::Text},     {400, 409, Type::Int16},
        {410, 419, Type::Text},     {420, 429, Type::Int32},    {430, 439, Type::Text},
        {440, 459, Type::Int32},    {460, 469, Type::Real},     {470, 481, Type::Text},
        {999, 999, Type::Text},     {1004, 1004, Type::Chunk},  {1000, 1009, Type::Text},
        {1010, 1059, Type::Real},   {1060, 1070, Type::Int16},  {1071, 1071, Type::Int32},
    };
    for (const Range& r : Ranges) {
      if (code >= r.first && code <= r.last) return r.type;
    }
    return Type::None;
  }

  // Needs data that holds the whole sentinel, as ReadDrawing has checked; substr would throw on
  // less. The width of the codes is settled here once, from 32 fixed bytes and a six-byte version
  // compared as text, so "AC1012" is later than "AC1009". A file too short for this test is read
  // with one-byte codes.
  explicit BinaryPairs(std::string_view data) : data_(data), pos_(22) {
    // The length is spelled out because the literal holds NUL bytes; a plain conversion would stop
    // at the first one and give an empty view.
    static constexpr std::string_view WideStart{
        "\0\0SECTION\0\2\0HEADER\0\x09\0$ACADVER\0\1\0", 32};
    const std::string_view start = data_.substr(22, 38);
    wide_ = start.size() == 38 && start.substr(0, 32) == WideStart &&
            start.substr(32, 6) > std::string_view("AC1009");
  }

  std::int16_t Code() override {
    std::uint16_t code;
    if (wide_) {
      code = Little16(Bytes(2));
    } else {
      code = static_cast<unsigned char>(Bytes(1)[0]);
      // A 255 announces a 16-bit code, low byte first: 1071 arrives as the bytes 255, 47, 4.
      if (code == 255) code = Little16(Bytes(2));
    }
    // Kept for the value call that follows, which can tell the size of the value only from its
    // type. A code without a type has to fail here, as the start of the next pair could not be
    // found.
    type_ = TypeOf(static_cast<std::int16_t>(code));
    if (type_ == Type::None) Fail(Damaged);
    return static_cast<std::int16_t>(code);
  }
  std::string Text() override {
    Demand(Type::Text);
    const std::size_t nul = data_.find('\0', pos_);
    if (nul == std::string_view::npos) Fail(CutShort);
    std::string text(data_.substr(pos_, nul - pos_));
    pos_ = nul + 1;
    return text;
  }
  double Real() override {
    Demand(Type::Real);
    double value;
    // Copied with memcpy because a value can start at any offset, where reading through a double
    // pointer might be misaligned.
    std::memcpy(&value, Bytes(8), 8);
    if (!std::isfinite(value)) Fail(Damaged);
    return value;
  }
  std::int32_t Integer() override {
    // 16-bit values are widened with their sign, so callers need not know which of the two widths
    // a code has.
    if (type_ == Type::Int16) {
      std::int16_t value;
      std::memcpy(&value, Bytes(2), 2);
      return value;
    }
    Demand(Type::Int32);
    std::int32_t value;
    std::memcpy(&value, Bytes(4), 4);
    return value;
  }
  void Skip() override {
    switch (type_) {
      case Type::Text: {
        const std::size_t nul = data_.find('\0', pos_);
        if (nul == std::string_view::npos) Fail(CutShort);
        pos_ = nul + 1;
        return;
      }
      case Type::Chunk: {
        const auto length = static_cast<unsigned char>(Bytes(1)[0]);
        if (length > 127) Fail(Damaged);
        Bytes(length);
        return;
      }
      case Type::Real:
      case Type::Int64:
        Bytes(8);
        return;
      case Type::Int32:
        Bytes(4);
        return;
      case Type::Int16:
        Bytes(2);
        return;
      case Type::Flag:
        Bytes(1);
        return;
      case Type::None:
        return;
    }
  }

 private:
  // A value of another type is passed over, then refused.
  void Demand(Type type) {
    // Passing over the value first decides which error wins: a value of the wrong type that is
    // also cut short ends as 100, not 106.
    if (type_ == type) return;
    Skip();
    Fail(Damaged);
  }
  const char* Bytes(std::size_t count) {
    // Compares with what is left instead of adding count to pos_, so the test cannot overflow. It
    // relies on pos_ not passing the end of the data.
    if (data_.size() - pos_ < count) Fail(CutShort);
    const char* bytes = data_.data() + pos_;
    pos_ += count;
    return bytes;
  }
  static std::uint16_t Little16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
  }

  std::string_view data_;
  std::size_t pos_;
  bool wide_ = false;
  Type type_ = Type::None;
};

// ------------------------------------------------------------------------------- entities

// A name as kept: its first 255 bytes, none below 32.
std::string NameOf(const std::string& value) {
  // Cut first and checked after, so a control byte past the limit goes unnoticed. Bytes of 128 and
  // more pass because of the unsigned cast.
  std::string name = value.substr(0, NameLimit);
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) Fail(Damaged);
  }
  return name;
}

// An entity's name: its whole value without trailing blanks, its first 255 bytes none below 32.
std::string EntityNameOf(const std::string& value) {
  // Called for its check alone; the shortened result is dropped, since the full value is what gets
  // compared.
  NameOf(value);
  std::string name = value;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Changes ASCII letters only, so the result does not depend on the locale and bytes above 127 stay
// as they are.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

// Each group an entity reads may stand once.
class Given {
 public:
  void Mark(int code) {
    // insert reports false for a code already in the set. The entities mark a group before they
    // read its value, so a repeated group is 106 even when the file ends inside that value.
    if (!codes_.insert(code).second) Fail(Damaged);
  }
  bool Has(int code) const { return codes_.count(code) != 0; }

 private:
  std::set<int> codes_;
};

struct Face {
  std::array<double, 12> Corners{};
  std::optional<std::string> Layer;
  std::optional<std::int32_t> Colour;
  std::int32_t Space = 0;  // 67
  Given Groups;

  void Read(int code, Pairs& pairs, bool in_definition) {
    const int corner = code % 10;
    const int axis = code / 10 - 1;
    // The last digit picks the corner and the tens digit the axis: code 21 is corner 1, axis 1,
    // index 4, and code 33 is index 11. Codes such as 14 to 19 lie in the range but name no
    // corner, so they are skipped.
    if (code >= 10 && code <= 33 && corner < 4) {
      Groups.Mark(code);
      Corners[static_cast<std::size_t>(3 * corner + axis)] = pairs.Real();
    } else if (code == 8) {
      Groups.Mark(code);
      Layer = NameOf(pairs.Text());
    } else if (code == 62) {
      Groups.Mark(code);
      Colour = pairs.Integer();
    } else if (code == 67 && !in_definition) {
      // Inside a definition this group is skipped unmarked, so it may repeat there and Space stays
      // 0.
      Groups.Mark(code);
      Space = pairs.Integer();
    } else {
      pairs.Skip();
    }
  }
  // At the code 0 that closes it.
  void Close() {
    // The marks are asked because Corners cannot tell: a missing coordinate looks the same as a 0
    // from the file.
    for (int code : {10, 20, 30, 11, 21, 31, 12, 22, 32}) {
      if (!Groups.Has(code)) Fail(Damaged);
    }
    // The sum tells how much of corner 4 was given: 0 makes a triangle by repeating corner 3, 3 is
    // a whole corner, and 1 or 2 is refused.
    const int fourth = Groups.Has(13) + Groups.Has(23) + Groups.Has(33);
    if (fourth == 0) {
      for (int axis = 0; axis < 3; ++axis) Corners[9 + axis] = Corners[6 + axis];
    } else if (fourth != 3) {
      Fail(Damaged);
    }
  }
};

struct Insert {
  std::optional<std::string> Name;
  std::optional<std::string> Layer;
  std::optional<std::int32_t> Colour;
  InsertGeometry Geometry;
  std::int32_t Space = 0;
  Given Groups;

  void Read(int code, Pairs& pairs, bool in_definition) {
    InsertGeometry& g = Geometry;
    switch (code) {
      case 2:
        Groups.Mark(code);
        Name = NameOf(pairs.Text());
        return;
      case 8:
        Groups.Mark(code);
        Layer = NameOf(pairs.Text());
        return;
      case 62:
        Groups.Mark(code);
        Colour = pairs.Integer();
        return;
      case 70:
        Groups.Mark(code);
        g.Columns = pairs.Integer();
        return;
      case 71:
        Groups.Mark(code);
        g.Rows = pairs.Integer();
        return;
      case 67:
        if (in_definition) break;
        Groups.Mark(code);
        Space = pairs.Integer();
        return;
      default:
        break;
    }
    // The map points into this INSERT's own Geometry, so it is built on each call and must not be
    // made static. A 67 inside a definition also ends up here, is not found and gets skipped.
    const std::map<int, double*> real_groups = {
        {10, &g.Insertion.X}, {20, &g.Insertion.Y},    {30, &g.Insertion.Z},
        {41, &g.Scale.X},     {42, &g.Scale.Y},        {43, &g.Scale.Z},
        {50, &g.RotationDegrees}, {44, &g.ColumnSpacing}, {45, &g.RowSpacing},
        {210, &g.Extrusion.X}, {220, &g.Extrusion.Y},  {230, &g.Extrusion.Z}};
    const auto found = real_groups.find(code);
    if (found == real_groups.end()) {
      pairs.Skip();
      return;
    }
    Groups.Mark(code);
    *found->second = pairs.Real();
  }
  void Close() const {
    // Has to wait for the close: the three components arrive as separate groups, and until then
    // the vector may be half read.
    if (!IsUsableExtrusion(Geometry.Extrusion)) Fail(Damaged);
  }
};

struct Definition {
  std::optional<std::string> Name;
  Vector3 Base;
  std::int32_t Flags = 0;
  Given Groups;
  // What stands in it, in file order: each entry is a face or an insert.
  std::vector<std::unique_ptr<Face>> Faces;
  std::vector<std::unique_ptr<Insert>> Inserts;
  std::vector<std::pair<bool, std::size_t>> Order;  // (is a face, index)
  // The resolution, once made.
  enum class State { Open, Resolving, Resolved } Resolution = State::Open;
  // FacesPlaced and Height hold only once the state is Resolved. Height is the longest chain of
  // placements from this definition down, itself included, so a definition with faces alone has
  // height 1.
  std::uint64_t FacesPlaced = 0;
  int Height = 0;

  void Read(int code, Pairs& pairs) {
    switch (code) {
      case 2:
        Groups.Mark(code);
        Name = NameOf(pairs.Text());
        return;
      case 70:
        Groups.Mark(code);
        Flags = pairs.Integer();
        return;
      case 10:
      case 20:
      case 30:
        Groups.Mark(code);
        (code == 10 ? Base.X : code == 20 ? Base.Y : Base.Z) = pairs.Real();
        return;
      default:
        pairs.Skip();
    }
  }
  bool PlacesNothing() const {
    // Folding and the prefix test together catch names such as "*Paper_Space0". The test for a
    // missing name must come first, as *Name is read after it.
    return !Name || (Flags & 4) != 0 || Folded(*Name).starts_with("*PAPER_SPACE");
  }
};

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  // The test for 0 guards the division. For 2^33 times 2^33 the product would wrap to 0 and slip
  // under the limits; here it becomes UINT64_MAX.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

// The layer and colour a placement passes on: the INSERT's own, "0" and 0 taking the placing
// INSERT's when it stands in a definition.
struct Inherited {
  std::optional<std::string> Layer;
  std::optional<std::int32_t> Colour;
};

// Only an explicit "0" or 0 inherits; an absent value stays absent. A face on "0" placed by an
// INSERT on "WALL" ends on "WALL", but placed by an INSERT without a layer it ends with none.
Inherited Resolve(const std::optional<std::string>& layer, const std::optional<std::int32_t>& colour,
                  const Inherited& outer) {
  Inherited own{layer, colour};
  if (layer && *layer == "0") own.Layer = outer.Layer;
  if (colour && *colour == 0) own.Colour = outer.Colour;
  return own;
}

// Serves a single reading: definitions, count and faces build up while Read runs, and Read moves
// the faces out when it returns.
class Drawing {
 public:
  explicit Drawing(std::uint64_t face_limit) : face_limit_(face_limit) {}

  ReferenceOutcome Read(Pairs& pairs) {
    // What is being read: nothing yet, or the entity the last code 0 began.
    enum class Kind { Other, Face, Insert, Block } kind = Kind::Other;
    std::unique_ptr<Face> face;
    std::unique_ptr<Insert> insert;
    for (;;) {
      const std::int16_t code = pairs.Code();
      if (code != 0) {
        switch (kind) {
          case Kind::Face:
            face->Read(code, pairs, open_ != nullptr);
            break;
          case Kind::Insert:
            insert->Read(code, pairs, open_ != nullptr);
            break;
          case Kind::Block:
            open_->Read(code, pairs);
            break;
          case Kind::Other:
            pairs.Skip();
            break;
        }
        continue;
      }
      // Code 0 closes the entity before it.
      if (kind == Kind::Face) CloseFace(std::move(face));
      if (kind == Kind::Insert) CloseInsert(std::move(insert));
      if (kind == Kind::Block) CloseBlockHeader();
      // The name is read only after the entity before it is closed. That way an INSERT right
      // before EOF is still placed, and CloseBlockHeader still finds open_ set when ENDBLK
      // directly follows its BLOCK header.
      const std::string name = EntityNameOf(pairs.Text());
      kind = Kind::Other;
      if (name == "3DFACE") {
        kind = Kind::Face;
        face = std::make_unique<Face>();
      } else if (name == "INSERT") {
        kind = Kind::Insert;
        insert = std::make_unique<Insert>();
      } else if (name == "BLOCK") {
        if (open_ != nullptr) Fail(Damaged);
        // Each definition has its own allocation, so open_ and the pointers from Find stay valid
        // while the vector grows.
        definitions_.push_back(std::make_unique<Definition>());
        open_ = definitions_.back().get();
        kind = Kind::Block;
      } else if (name == "ENDBLK") {
        if (open_ == nullptr) Fail(Damaged);
        open_ = nullptr;
      } else if (name == "EOF") {
        if (open_ != nullptr) Fail(Damaged);
        return std::move(outcome_);
      }
    }
  }

 private:
  void CloseFace(std::unique_ptr<Face> face) {
    face->Close();
    if (open_ != nullptr) {
      // The index is taken before the push, so it is the place the face is about to get.
      open_->Order.emplace_back(true, open_->Faces.size());
      open_->Faces.push_back(std::move(face));
    } else if (face->Space != 1) {
      // No INSERT places this face, so it keeps its own layer and colour, "0" and 0 included.
      HandOn(face->Corners, face->Layer, face->Colour);
    }
  }

  void CloseInsert(std::unique_ptr<Insert> insert) {
    insert->Close();
    if (open_ != nullptr) {
      open_->Order.emplace_back(false, open_->Inserts.size());
      open_->Inserts.push_back(std::move(insert));
      return;
    }
    if (insert->Space == 1) return;
    Definition* target = Find(insert->Name);
    if (target == nullptr) Fail(Damaged);
    if (target->PlacesNothing()) return;
    // Everything is counted before the first face is handed on: 6 cells of a definition that
    // places 4 faces add 24. Resolving also proves that the nested names exist, which
    // PlaceDefinition relies on.
    const std::uint64_t adds =
        SaturatingMultiply(CellCount(insert->Geometry), ResolveDefinition(*target, 1));
    // This limit comes first, so a drawing beyond 2^32 faces ends with 215 even when the caller's
    // own limit is lower. The saturating sum keeps a huge placement from wrapping round to a small
    // count.
    if (SaturatingAdd(counted_, adds) > FaceCountLimit) Fail(TooMany);
    if (SaturatingAdd(counted_, adds) > face_limit_) Fail(0);  // no outcome
    // Leaves before the cell loops, which could otherwise walk a vast grid without placing a face.
    if (adds == 0) return;
    const Inherited passed{insert->Layer, insert->Colour};
    PlaceCells(*insert, *target, nullptr, passed);
  }

  void CloseBlockHeader() {
    Definition& d = *open_;
    if (d.Name) {
      for (const auto& other : definitions_) {
        // The new definition is already in the list and must not match itself. The check waits for
        // the end of the header, since the name may stand anywhere in it.
        if (other.get() != &d && other->Name && Folded(*other->Name) == Folded(*d.Name)) {
          Fail(Damaged);
        }
      }
    }
  }

  Definition* Find(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    // CloseBlockHeader refuses a second definition of the same folded name, so the first match is
    // the only one. A definition without a name cannot be found.
    for (const auto& d : definitions_) {
      if (d.get() != open_ && d->Name && Folded(*d->Name) == Folded(*name)) return d.get();
    }
    return nullptr;
  }

  // The faces a placement of `d` adds, with every nested name resolved and the chain checked;
  // `depth` counts the placements down to this one.
  std::uint64_t ResolveDefinition(Definition& d, int depth) {
    if (depth > PlacementChainLimit) Fail(TooDeep);
    // Still Resolving means that a call further up is expanding this same definition, so it
    // contains itself.
    if (d.Resolution == Definition::State::Resolving) Fail(TooDeep);
    if (d.Resolution == Definition::State::Resolved) {
      // A resolved definition is not walked again, so its Height stands in for the walk, added to
      // the depth - 1 placements above it. At depth 60 a height of 5 makes 64 and passes; a height
      // of 6 makes 65 and fails.
      if (depth - 1 + d.Height > PlacementChainLimit) Fail(TooDeep);
      return d.FacesPlaced;
    }
    d.Resolution = Definition::State::Resolving;
    std::uint64_t faces = d.Faces.size();
    int height = 1;
    for (const auto& insert : d.Inserts) {
      Definition* target = Find(insert->Name);
      if (target == nullptr) Fail(Damaged);
      if (target->PlacesNothing()) continue;
      const std::uint64_t nested = ResolveDefinition(*target, depth + 1);
      // With 2 faces of its own and an INSERT of 3 cells of a definition that places 5, the sum is
      // 2 + 3 * 5 = 17.
      faces = SaturatingAdd(faces, SaturatingMultiply(CellCount(insert->Geometry), nested));
      height = std::max(height, target->Height + 1);
    }
    // The result can be kept for the rest of the reading: the definitions below are closed and
    // their names cannot be given again, so resolving once more would find the same.
    d.Resolution = Definition::State::Resolved;
    d.FacesPlaced = faces;
    d.Height = height;
    return faces;
  }

  // Every cell of `insert` placing `d`, inside the placement `outer` (none in model space).
  void PlaceCells(const Insert& insert, const Definition& d, const Placement* outer,
                  const Inherited& passed) {
    const InsertGeometry& g = insert.Geometry;
    for (std::int32_t row = 0; row < RowCount(g); ++row) {
      for (std::int32_t column = 0; column < ColumnCount(g); ++column) {
        const Placement cell = PlacementOf(g, d.Base, column, row);
        // PlaceDefinition calls back into PlaceCells for nested INSERTs, with this composed map as
        // their outer one. The depth check in ResolveDefinition has already bounded that
        // recursion.
        PlaceDefinition(d, outer == nullptr ? cell : Compose(*outer, cell), passed);
      }
    }
  }

  void PlaceDefinition(const Definition& d, const Placement& map, const Inherited& passed) {
    // Walking Order instead of the two vectors keeps faces and nested INSERTs interleaved as in
    // the file.
    for (const auto& [is_face, index] : d.Order) {
      if (is_face) {
        const Face& face = *d.Faces[index];
        std::array<double, 12> corners;
        for (std::size_t k = 0; k < 4; ++k) {
          const Vector3 placed =
              Place(map, {face.Corners[3 * k], face.Corners[3 * k + 1], face.Corners[3 * k + 2]});
          corners[3 * k] = placed.X;
          corners[3 * k + 1] = placed.Y;
          corners[3 * k + 2] = placed.Z;
        }
        const Inherited own = Resolve(face.Layer, face.Colour, passed);
        HandOn(corners, own.Layer, own.Colour);
      } else {
        const Insert& insert = *d.Inserts[index];
        const Definition* target = Find(insert.Name);
        // target needs no null test because ResolveDefinition has already found this name.
        // Definitions that add no face are passed over before their cells are walked.
        if (target->PlacesNothing() || target->FacesPlaced == 0) continue;
        PlaceCells(insert, *target, &map, Resolve(insert.Layer, insert.Colour, passed));
      }
    }
  }

  void HandOn(const std::array<double, 12>& corners, const std::optional<std::string>& layer,
              const std::optional<std::int32_t>& colour) {
    // Counts direct and placed faces alike; CloseInsert adds to this total when it tests the
    // limits.
    ++counted_;
    outcome_.Faces.push_back(ReferenceFace{corners, layer, colour});
  }

  std::uint64_t face_limit_;
  std::vector<std::unique_ptr<Definition>> definitions_;
  Definition* open_ = nullptr;  // the definition being read
  std::uint64_t counted_ = 0;
  ReferenceOutcome outcome_;
};

}  // namespace

ReferenceOutcome ReadDrawing(std::string_view bytes, std::uint64_t face_limit) {
  // The explicit length keeps the closing NUL, which a plain conversion of the literal would drop.
  static constexpr std::string_view Sentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
  std::unique_ptr<Pairs> pairs;
  if (bytes.starts_with(Sentinel)) {
    pairs = std::make_unique<BinaryPairs>(bytes);
  } else {
    pairs = std::make_unique<TextPairs>(bytes);
  }
  Drawing drawing(face_limit);
  try {
    return drawing.Read(*pairs);
  } catch (const Fault& fault) {
    // A fresh outcome, so faces gathered before the fault are not returned. Error 0 is what
    // CloseInsert throws when the caller's limit is passed; it turns into OverLimit here.
    ReferenceOutcome outcome;
    outcome.Error = fault.Error;
    outcome.OverLimit = fault.Error == 0;
    return outcome;
  }
}

}  // namespace dunexa::reference
