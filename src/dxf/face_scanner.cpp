// The drawing scanner: entities begin at a pair of code 0; a 3DFACE is a face, an INSERT places a
// block, BLOCK ... ENDBLK is a definition. The file is read once in order; a definition is kept
// as its name, offset and counts, and each model-space INSERT is resolved (every nested name,
// the chain of placements, the faces it adds) and then placed by reading its definition again
// through a second byte source. Written once over the pair readers of both forms of the file.
#include "dxf/face_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "dxf/binary_pairs.h"
#include "dxf/byte_source.h"
#include "dxf/group_pairs.h"
#include "dxf/names.h"
#include "dxf/text_pairs.h"
#include "dxf/placement.h"
#include "platform/program_end.h"

namespace dunexa {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

constexpr std::int16_t EntityGroup = 0;
constexpr std::int16_t NameGroup = 2;
constexpr std::int16_t LayerGroup = 8;
constexpr std::int16_t ColourGroup = 62;
constexpr std::int16_t SpaceGroup = 67;
constexpr std::int16_t FlagsGroup = 70;

constexpr std::int32_t PaperSpace = 1;       // group 67
constexpr std::int32_t ExternalReference = 4;  // a bit of a BLOCK's group 70
constexpr std::string_view LayoutPrefix = "*PAPER_SPACE";  // ASCII letters folded to capitals
constexpr std::string_view InheritedLayer = "0";
constexpr std::int32_t InheritedColour = 0;  // BYBLOCK

// A chain of placements longer than this, from the INSERT in model space inward, is refused.
constexpr int PlacementChainLimit = 64;
// A run counts at most this many faces.
constexpr std::uint64_t FaceCountLimit = std::uint64_t{1} << 32;

// A fault of the file as it stands is a damaged file; met while a definition is read again, it
// can only be a file changed since it was first read.
constexpr int Damaged = ErrorCode::InvalidNumericFormat;
constexpr int Changed = ErrorCode::DiskReadError;

// The coordinates by group code: 10 to 13 are the X of corners 1 to 4, 20 to 23 their Y, 30 to
// 33 their Z. A face needs corners 1 to 3; corner 4 comes whole or not at all.
constexpr int CoordinateCount = 12;
constexpr unsigned FirstThreeCorners = 0x1FF;
constexpr unsigned FourthCorner = 0xE00;
constexpr unsigned AllCorners = FirstThreeCorners | FourthCorner;
constexpr unsigned LayerGiven = 1u << 12;
constexpr unsigned ColourGiven = 1u << 13;
constexpr unsigned SpaceGiven = 1u << 14;
constexpr std::int16_t FirstCoordinateGroup = 10;
constexpr std::int16_t LastCoordinateGroup = 33;
// The coordinate of each group code from 10 to 33 (3 x corner + axis), -1 for the codes between.
constexpr auto CoordinateIndex = [] {
  std::array<std::int8_t, LastCoordinateGroup - FirstCoordinateGroup + 1> index{};
  for (int code = FirstCoordinateGroup; code <= LastCoordinateGroup; ++code) {
    const int corner = code % 10;
    const int axis = code / 10 - 1;
    index[code - FirstCoordinateGroup] =
        static_cast<std::int8_t>(corner < 4 ? 3 * corner + axis : -1);
  }
  return index;
}();
// The codes of the coordinates by index: 10 + 10 x axis + corner for 3 x corner + axis, the
// order nearly every writer gives them in.
constexpr auto CodesInOrder = [] {
  std::array<std::int16_t, CoordinateCount> codes{};
  for (int index = 0; index < CoordinateCount; ++index) {
    codes[index] = static_cast<std::int16_t>(FirstCoordinateGroup + 10 * (index % 3) + index / 3);
  }
  return codes;
}();

[[noreturn]] void Fail(int code, std::source_location where = std::source_location::current()) {
  throw RunError(code, where);
}

// A value read: one of the wrong form is a fault of the kind given, one missing means the file
// was cut inside its pair.
void Demand(ValueRead read, int fault,
            std::source_location where = std::source_location::current()) {
  if (read == ValueRead::Value) [[likely]] {
    return;
  }
  Fail(read == ValueRead::Missing ? ErrorCode::DiskReadError : fault, where);
}

// Where a code is due: a line that is none is a fault of the kind given; the end of the file
// (anywhere before 0/EOF) means it was cut short.
void DemandCode(CodeRead read, int fault,
                std::source_location where = std::source_location::current()) {
  if (read == CodeRead::Code) [[likely]] {
    return;
  }
  Fail(read == CodeRead::NotACode ? fault : ErrorCode::DiskReadError, where);
}

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// A name is kept to its first 255 bytes, and none of those may be below 32: a name holding a
// line end would write lines of its own into the report. Gives the length kept.
[[gnu::always_inline]] inline std::size_t CheckedNameLength(const ByteRun& run, int fault) {
  const std::size_t length = std::min(run.Length, LayerNameCapacity);
  if (HoldsByteBelow32(run.Text, length)) [[unlikely]] {
    Fail(fault);
  }
  return length;
}

// The same out of line, for a name that is only checked.
[[gnu::noinline]] std::size_t CheckName(const ByteRun& run, int fault) {
  return CheckedNameLength(run, fault);
}

[[gnu::always_inline]] inline void KeepName(const ByteRun& run, LayerText& name, int fault) {
  const std::size_t length = CheckedNameLength(run, fault);
  // Nearly every name is short, and is copied as sixteen bytes whole: the bytes after a run
  // handed out are readable, the name has room for them, and those past its length mean nothing.
  static_assert(LayerNameCapacity >= 16);
  if (length <= 16) {
    std::memcpy(name.Text, run.Text, 16);
  } else {
    std::memcpy(name.Text, run.Text, length);
  }
  name.Length = static_cast<std::uint8_t>(length);
}

enum class Entity : std::uint8_t { Other, Face, Insert, Block, EndBlock, End };

// The entity a code-0 name begins: the name without trailing blanks, compared exactly.
Entity EntityOf(const ByteRun& name, int fault) {
  // Nearly every entity of a terrain is a face, named exactly so.
  if (name.Length == 6 && std::memcmp(name.Text, "3DFACE", 6) == 0) return Entity::Face;
  CheckName(name, fault);
  std::size_t length = name.Length;
  while (length > 0 && name.Text[length - 1] == ' ') --length;
  if (name.Cut) return Entity::Other;
  const std::string_view text(name.Text, length);
  if (text == "3DFACE") return Entity::Face;
  if (text == "INSERT") return Entity::Insert;
  if (text == "BLOCK") return Entity::Block;
  if (text == "ENDBLK") return Entity::EndBlock;
  if (text == "EOF") return Entity::End;
  return Entity::Other;
}

// The name with its ASCII letters in capitals: block names are compared so.
std::string_view Folded(const LayerText& name, char (&into)[LayerNameCapacity]) {
  for (std::size_t i = 0; i < name.Length; ++i) {
    const char c = name.Text[i];
    into[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return {into, name.Length};
}

// A face being read. `Fault` is the error a damaged face ends the run with.
template <int Fault>
class FaceBuilder {
 public:
  FaceBuilder()
      : targets_{&face_.P1.X, &face_.P1.Y, &face_.P1.Z, &face_.P2.X, &face_.P2.Y, &face_.P2.Z,
                 &face_.P3.X, &face_.P3.Y, &face_.P3.Z, &face_.P4.X, &face_.P4.Y, &face_.P4.Z} {}
  FaceBuilder(const FaceBuilder&) = delete;
  FaceBuilder& operator=(const FaceBuilder&) = delete;

  // Group 67 is read only outside definitions.
  void Begin(bool in_definition) {
    given_ = 0;
    in_definition_ = in_definition;
    space_ = 0;
    face_.HasLayer = false;
    face_.HasColour = false;
  }

  // Ends the face at the code 0 after it: it must have corners 1 to 3 whole and corner 4 whole
  // or not at all.
  FaceRecord& End() {
    const unsigned fourth = given_ & FourthCorner;
    if ((given_ & FirstThreeCorners) != FirstThreeCorners ||
        (fourth != 0 && fourth != FourthCorner)) {
      Fail(Fault);
    }
    if (fourth == 0) face_.P4 = face_.P3;
    return face_;
  }
  bool InPaperSpace() const { return space_ == PaperSpace; }

  // Reads the pair's value into its corner when the code is a coordinate's; false otherwise.
  template <typename Pairs>
  [[gnu::always_inline]] bool ReadCoordinate(Pairs& pairs, std::int16_t code) {
    const unsigned offset = static_cast<unsigned>(code - FirstCoordinateGroup);
    if (offset >= CoordinateIndex.size() || CoordinateIndex[offset] < 0) return false;
    const int index = CoordinateIndex[offset];
    const unsigned bit = 1u << index;
    // No writer gives a coordinate twice: a damaged length byte in a binary file that swallows
    // the next face's start merges two faces so.
    if ((given_ & bit) != 0) [[unlikely]] {
      Fail(Fault);
    }
    // The bit is set and the place taken first: only the place need live across the read.
    given_ |= bit;
    double* const target = targets_[index];
    double value = 0.0;
    // A reader gives finite numbers only: anything else is of the wrong form.
    Demand(pairs.ReadReal(value), Fault);
    *target = value;
    if (index == 0 && (given_ & AllCorners) == bit) TakeCoordinatesInOrder(pairs);
    return true;
  }

  // Any group of the face but a coordinate.
  template <typename Pairs>
  [[gnu::always_inline]] void ReadGroup(Pairs& pairs, std::int16_t code) {
    switch (code) {
      case LayerGroup: {
        Mark(LayerGiven);
        ByteRun name;
        Demand(pairs.ReadText(name), Fault);
        KeepName(name, face_.LayerName, Fault);
        face_.HasLayer = true;
        return;
      }
      case ColourGroup:
        Mark(ColourGiven);
        Demand(pairs.ReadInteger(face_.Colour), Fault);
        face_.HasColour = true;
        return;
      case SpaceGroup:
        if (!in_definition_) {
          Mark(SpaceGiven);
          Demand(pairs.ReadInteger(space_), Fault);
          return;
        }
        break;
      default:
        break;
    }
    // Any other group of the face is passed over with its value.
    Demand(pairs.SkipValue(), Fault);
  }

 private:
  void Mark(unsigned bit) {
    if ((given_ & bit) != 0) Fail(Fault);
    given_ |= bit;
  }

  // After the face's first X: nearly every writer gives the coordinates in the order 20 30 11 21
  // 31 ... 33, each a plain real. Those that come so are read straight to their places, as far
  // as the order holds; the first pair out of it, or of any other form, is left to ReadCode.
  template <typename Pairs>
  [[gnu::always_inline]] void TakeCoordinatesInOrder(Pairs& pairs) {
    const int taken = pairs.TakeRealsInOrder(CodesInOrder.data() + 1, CoordinateCount - 1,
                                             targets_ + 1);
    given_ |= (2u << taken) - 1;
  }

  FaceRecord face_;
  double* const targets_[CoordinateCount];
  unsigned given_ = 0;  // one bit per coordinate given, by CoordinateIndex, and the others above
  bool in_definition_ = false;
  std::int32_t space_ = 0;
};

// The layer and colour a placement hands on to the faces of layer "0" and colour 0 it places.
struct Inherited {
  bool HasLayer = false;
  LayerText Layer;
  bool HasColour = false;
  std::int32_t Colour = 0;
};

class InsertBuilder {
 public:
  void Begin(bool in_definition, int fault) {
    given_ = 0;
    in_definition_ = in_definition;
    fault_ = fault;
    has_name_ = has_layer_ = has_colour_ = false;
    space_ = 0;
    geometry_ = InsertGeometry{};
  }

  // Inlined, as every reading of the pairs is, so that the pair reader never leaves the scan's
  // frame; each kind of value is read at one place, so that the scan stays small.
  template <typename Pairs>
  [[gnu::always_inline]] void ReadGroup(Pairs& pairs, std::int16_t code) {
    const Group group = GroupOf(code);
    if (group.Bit == 0) {
      // Any other group, an attribute flag 66 among them, is passed over with its value.
      Demand(pairs.SkipValue(), fault_);
      return;
    }
    if ((given_ & group.Bit) != 0) Fail(fault_);
    given_ |= group.Bit;
    if (group.Real != nullptr) {
      Demand(pairs.ReadReal(*group.Real), fault_);
    } else if (group.Integer != nullptr) {
      Demand(pairs.ReadInteger(*group.Integer), fault_);
    } else {
      ByteRun run;
      Demand(pairs.ReadText(run), fault_);
      KeepName(run, *group.Name, fault_);
    }
    if (group.Has != nullptr) *group.Has = true;
  }

  // At the code 0 after it: an extrusion of no length gives no coordinate system.
  void End() const {
    if (!IsUsableExtrusion(geometry_.Extrusion)) Fail(fault_);
  }

  bool HasName() const { return has_name_; }
  const LayerText& Name() const { return name_; }
  const InsertGeometry& Geometry() const { return geometry_; }
  bool InPaperSpace() const { return space_ == PaperSpace; }

  // What the INSERT hands on: its own layer and colour, where they are "0" and 0 those that
  // `outer` hands on (none for an INSERT in model space, which keeps them as written).
  Inherited HandedOn(const Inherited* outer) const {
    Inherited on;
    on.HasLayer = has_layer_;
    on.Layer = layer_;
    on.HasColour = has_colour_;
    on.Colour = colour_;
    if (outer != nullptr) {
      if (has_layer_ && layer_.View() == InheritedLayer) {
        on.HasLayer = outer->HasLayer;
        on.Layer = outer->Layer;
      }
      if (has_colour_ && colour_ == InheritedColour) {
        on.HasColour = outer->HasColour;
        on.Colour = outer->Colour;
      }
    }
    return on;
  }

 private:
  // Where a group read goes: a real, an integer or a name, with its bit among the groups given
  // and the flag it sets; no bit for a group passed over.
  struct Group {
    std::uint32_t Bit = 0;
    double* Real = nullptr;
    std::int32_t* Integer = nullptr;
    LayerText* Name = nullptr;
    bool* Has = nullptr;
  };
  Group GroupOf(std::int16_t code) {
    InsertGeometry& g = geometry_;
    const auto real = [](int bit, double& value) { return Group{1u << bit, &value}; };
    const auto integer = [](int bit, std::int32_t& value, bool* has = nullptr) {
      return Group{1u << bit, nullptr, &value, nullptr, has};
    };
    switch (code) {
      case NameGroup:
        return Group{1u << 0, nullptr, nullptr, &name_, &has_name_};
      case LayerGroup:
        return Group{1u << 1, nullptr, nullptr, &layer_, &has_layer_};
      case ColourGroup:
        return integer(2, colour_, &has_colour_);
      case FlagsGroup:  // the column count
        return integer(3, g.Columns);
      case 71:
        return integer(4, g.Rows);
      case SpaceGroup:
        return in_definition_ ? Group{} : integer(5, space_);
      case 10:
        return real(6, g.Insertion.X);
      case 20:
        return real(7, g.Insertion.Y);
      case 30:
        return real(8, g.Insertion.Z);
      case 41:
        return real(9, g.Scale.X);
      case 42:
        return real(10, g.Scale.Y);
      case 43:
        return real(11, g.Scale.Z);
      case 50:
        return real(12, g.RotationDegrees);
      case 44:
        return real(13, g.ColumnSpacing);
      case 45:
        return real(14, g.RowSpacing);
      case 210:
        return real(15, g.Extrusion.X);
      case 220:
        return real(16, g.Extrusion.Y);
      case 230:
        return real(17, g.Extrusion.Z);
      default:
        return Group{};
    }
  }

  std::uint32_t given_ = 0;  // one bit per group read
  bool in_definition_ = false;
  int fault_ = Damaged;
  bool has_name_ = false, has_layer_ = false, has_colour_ = false;
  LayerText name_, layer_;
  std::int32_t colour_ = 0;
  std::int32_t space_ = 0;
  InsertGeometry geometry_;
};

// The groups of a BLOCK entity: its name, its flags and its base point.
class BlockHeader {
 public:
  void Begin() {
    given_ = 0;
    has_name_ = false;
    flags_ = 0;
    base_ = Vector3{};
  }

  template <typename Pairs>
  [[gnu::always_inline]] void ReadGroup(Pairs& pairs, std::int16_t code) {
    switch (code) {
      case NameGroup: {
        Mark(0);
        ByteRun run;
        Demand(pairs.ReadText(run), Damaged);
        KeepName(run, name_, Damaged);
        has_name_ = true;
        return;
      }
      case FlagsGroup:
        Mark(1);
        Demand(pairs.ReadInteger(flags_), Damaged);
        return;
      case 10:
      case 20:
      case 30: {
        // The base point's coordinates, read at one place.
        const int axis = code / 10 - 1;
        Mark(2 + axis);
        Demand(pairs.ReadReal(axis == 0 ? base_.X : axis == 1 ? base_.Y : base_.Z), Damaged);
        return;
      }
      default:
        Demand(pairs.SkipValue(), Damaged);
    }
  }

  bool HasName() const { return has_name_; }
  const LayerText& Name() const { return name_; }
  const Vector3& Base() const { return base_; }
  // An external reference holds no faces of this file; a paper-space layout none of model space.
  bool PlacesNothing() const {
    char folded[LayerNameCapacity];
    return (flags_ & ExternalReference) != 0 || Folded(name_, folded).starts_with(LayoutPrefix);
  }

 private:
  void Mark(int group) {
    const unsigned bit = 1u << group;
    if ((given_ & bit) != 0) Fail(Damaged);
    given_ |= bit;
  }
  unsigned given_ = 0;
  bool has_name_ = false;
  LayerText name_;
  std::int32_t flags_ = 0;
  Vector3 base_;
};

// What is kept of a named block definition: enough to resolve and place it, never its faces.
struct Definition {
  Vector3 Base;
  bool PlacesNothing = false;
  std::uint64_t Offset = 0;   // just after the BLOCK's name: its groups, then its entities
  std::uint64_t Faces = 0;    // the 3DFACEs standing in it
  std::uint64_t Inserts = 0;  // the INSERTs standing in it
  enum class State : std::uint8_t { Unresolved, Resolving, Resolved } Resolution =
      State::Unresolved;
  std::uint64_t Placed = 0;  // once resolved: the faces one placement of it adds (saturated)
  int Height = 0;            // once resolved: the longest chain of placements it begins
};

// The definitions read so far, by name ignoring ASCII case.
class Definitions {
 public:
  Definition* Find(const LayerText& name) {
    char folded[LayerNameCapacity];
    const auto found = by_name_.find(Folded(name, folded));
    return found == by_name_.end() ? nullptr : &found->second;
  }
  // A new definition of the name; null when the name has one already.
  Definition* Add(const LayerText& name) {
    char folded[LayerNameCapacity];
    const auto [place, added] = by_name_.try_emplace(std::string(Folded(name, folded)));
    return added ? &place->second : nullptr;
  }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, Definition, NameHash, std::equal_to<>> by_name_;
};

// Where the reading of a definition again stopped: at its ENDBLK, or at the end of an INSERT
// standing in it, with the place to go on from.
struct Stop {
  bool AtEnd = true;
  std::uint64_t Resume = 0;         // the offset after the name of the entity that follows
  Entity ResumeEntity = Entity::Other;  // that entity
};

template <typename Pairs>
class DrawingScan {
 public:
  DrawingScan(ByteSource& bytes, FaceSink& sink) : bytes_(bytes), sink_(sink) {}

  // The file read once, in order, up to its 0/EOF. Faces are read here, in a loop of their own;
  // every other entity, and what stands between faces, by ReadUntilAFace. The pair reader
  // lives in this frame, so that what it keeps between a code and its value can stay in
  // registers; the position is the byte source's alone, so the other reader goes on from it.
  void Run() {
    FaceBuilder<Damaged> face;
    Pairs pairs(bytes_);
    if constexpr (std::is_same_v<Pairs, BinaryPairs>) wide_codes_ = pairs.WideCodes();
    if (!ReadUntilAFace(Entity::Other)) return;
    face.Begin(in_definition_);
    for (;;) {
      std::int16_t code = 0;
      DemandCode(pairs.ReadCode(code), Damaged);
      // Nearly every pair of a face is a coordinate: those are asked for first.
      if (face.ReadCoordinate(pairs, code)) continue;
      if (code != EntityGroup) {
        face.ReadGroup(pairs, code);
        continue;
      }
      // The code 0 ends the face and begins the next entity.
      const FaceRecord& record = face.End();
      if (in_definition_) [[unlikely]] {
        if (definition_ != nullptr) ++definition_->Faces;
      } else if (!face.InPaperSpace()) [[likely]] {
        HandOn(record);
      }
      ByteRun name;
      Demand(pairs.ReadText(name), Damaged);
      const Entity entity = EntityOf(name, Damaged);
      if (entity != Entity::Face) [[unlikely]] {
        if (!ReadUntilAFace(entity)) return;
      }
      face.Begin(in_definition_);
    }
  }

 private:
  // Reads from the start of `entity` (its name just read) up to the next 3DFACE's name, which
  // begins a face; false when 0/EOF ends the file first.
  [[gnu::noinline]] bool ReadUntilAFace(Entity entity) {
    if constexpr (std::is_same_v<Pairs, BinaryPairs>) {
      BinaryPairs pairs(bytes_, wide_codes_);
      return ReadUntilAFaceWith(pairs, entity);
    } else {
      TextPairs pairs(bytes_);
      return ReadUntilAFaceWith(pairs, entity);
    }
  }

  [[gnu::always_inline]] bool ReadUntilAFaceWith(Pairs& pairs, Entity entity) {
    InsertBuilder& insert = insert_;
    BlockHeader& header = header_;
    for (;;) {
      // The entity the code 0 began.
      switch (entity) {
        case Entity::Face:
          return true;
        case Entity::Insert:
          insert.Begin(in_definition_, Damaged);
          break;
        case Entity::Block:
          if (in_definition_) Fail(Damaged);
          in_definition_ = true;
          definition_offset_ = pairs.Offset();
          header.Begin();
          break;
        case Entity::EndBlock:
          if (!in_definition_) Fail(Damaged);
          in_definition_ = false;
          definition_ = nullptr;
          entity = Entity::Other;  // its groups are passed over
          break;
        case Entity::End:
          if (in_definition_) Fail(Damaged);
          return false;
        case Entity::Other:
          break;
      }
      // Its groups, up to the code 0 that ends it.
      for (;;) {
        std::int16_t code = 0;
        DemandCode(pairs.ReadCode(code), Damaged);
        if (code == EntityGroup) break;
        if (entity == Entity::Insert) {
          insert.ReadGroup(pairs, code);
        } else if (entity == Entity::Block) {
          header.ReadGroup(pairs, code);
        } else {
          Demand(pairs.SkipValue(), Damaged);
        }
      }
      if (entity == Entity::Insert) {
        insert.End();
        if (in_definition_) {
          if (definition_ != nullptr) ++definition_->Inserts;
        } else if (!insert.InPaperSpace()) {
          PlaceInModelSpace(insert);
        }
      } else if (entity == Entity::Block) {
        definition_ = Define(header, definition_offset_);
      }
      ByteRun name;
      Demand(pairs.ReadText(name), Damaged);
      entity = EntityOf(name, Damaged);
    }
  }

  void HandOn(const FaceRecord& face) {
    ++counted_;
    sink_.Face(face);
  }

  // At the end of a BLOCK's groups: a named definition is kept; a name defined before is a
  // damaged drawing.
  Definition* Define(const BlockHeader& header, std::uint64_t offset) {
    if (!header.HasName()) return nullptr;
    Definition* definition = definitions_.Add(header.Name());
    if (definition == nullptr) Fail(Damaged);
    definition->Base = header.Base();
    definition->PlacesNothing = header.PlacesNothing();
    definition->Offset = offset;
    return definition;
  }

  // A model-space INSERT at its end: its block must be defined before it; the whole expansion
  // is resolved before a face of it is handed on.
  void PlaceInModelSpace(const InsertBuilder& insert) {
    Definition* block = insert.HasName() ? definitions_.Find(insert.Name()) : nullptr;
    if (block == nullptr) Fail(Damaged);
    if (block->PlacesNothing) return;
    const std::uint64_t adds =
        SaturatingMultiply(CellCount(insert.Geometry()), Resolve(*block, 1));
    if (SaturatingAdd(counted_, adds) > FaceCountLimit) Fail(ErrorCode::ArithmeticOverflow);
    if (adds == 0) return;
    // The definitions must be read again as they were read first, or the file has changed.
    placement_end_ = counted_ + adds;
    const Inherited handed = insert.HandedOn(nullptr);
    PlaceCells(insert, *block, nullptr, handed, 1);
    if (counted_ != placement_end_) Fail(Changed);
  }

  // The faces one placement of `block` adds, every nested INSERT's name resolved and the chain
  // of placements checked, depth first in file order; `depth` counts the placements down to
  // this one. Kept once known: definitions are never defined again.
  std::uint64_t Resolve(Definition& block, int depth) {
    using State = Definition::State;
    if (depth > PlacementChainLimit || block.Resolution == State::Resolving) {
      Fail(ErrorCode::StackOverflow);
    }
    if (block.Resolution == State::Resolved) {
      if (depth - 1 + block.Height > PlacementChainLimit) Fail(ErrorCode::StackOverflow);
      return block.Placed;
    }
    block.Resolution = State::Resolving;
    std::uint64_t faces = block.Faces;
    int height = 1;
    if (block.Inserts > 0) {
      InsertBuilder nested;
      std::uint64_t offset = block.Offset;
      Entity entity = Entity::Block;
      std::uint64_t inserts = 0;
      for (;;) {
        const Stop stop = ReadAgain(offset, entity, nested, nullptr, nullptr);
        if (stop.AtEnd) break;
        if (++inserts > block.Inserts) Fail(Changed);
        Definition* target = nested.HasName() ? definitions_.Find(nested.Name()) : nullptr;
        if (target == nullptr) Fail(Damaged);
        if (!target->PlacesNothing) {
          const std::uint64_t placed = Resolve(*target, depth + 1);
          faces = SaturatingAdd(faces,
                                SaturatingMultiply(CellCount(nested.Geometry()), placed));
          height = std::max(height, target->Height + 1);
        }
        offset = stop.Resume;
        entity = stop.ResumeEntity;
      }
      if (inserts != block.Inserts) Fail(Changed);
    }
    block.Resolution = State::Resolved;
    block.Placed = faces;
    block.Height = height;
    return faces;
  }

  // Every cell of `insert` placing `block`, rows outside and columns inside, within the
  // placement `outer` (none in model space).
  // `depth` counts the placements down to this one: a file changed since its resolution may
  // not lead the reading any deeper than the resolution went.
  void PlaceCells(const InsertBuilder& insert, const Definition& block, const Placement* outer,
                  const Inherited& handed, int depth) {
    if (depth > PlacementChainLimit) Fail(Changed);
    const InsertGeometry& g = insert.Geometry();
    for (std::int32_t row = 0; row < RowCount(g); ++row) {
      for (std::int32_t column = 0; column < ColumnCount(g); ++column) {
        const Placement cell = PlacementOf(g, block.Base, column, row);
        PlaceDefinition(block, outer == nullptr ? cell : Compose(*outer, cell), handed, depth);
      }
    }
  }

  // One placement of a resolved definition: its faces in file order, nested placements where
  // they stand.
  void PlaceDefinition(const Definition& block, const Placement& map, const Inherited& handed,
                       int depth) {
    InsertBuilder nested;
    std::uint64_t offset = block.Offset;
    Entity entity = Entity::Block;
    for (;;) {
      const Stop stop = ReadAgain(offset, entity, nested, &map, &handed);
      if (stop.AtEnd) return;
      const Definition* target = nested.HasName() ? definitions_.Find(nested.Name()) : nullptr;
      if (target == nullptr) Fail(Changed);
      if (!target->PlacesNothing && target->Placed != 0) {
        PlaceCells(nested, *target, &map, nested.HandedOn(&handed), depth + 1);
      }
      offset = stop.Resume;
      entity = stop.ResumeEntity;
    }
  }

  // Reads a definition again from `offset`, where `entity` begins (Block: among the BLOCK's own
  // groups), up to its ENDBLK or to the end of an INSERT standing in it, left in `nested`. With
  // a map, every face met is placed by it and handed on.
  Stop ReadAgain(std::uint64_t offset, Entity entity, InsertBuilder& nested, const Placement* map,
                 const Inherited* handed) {
    if (entity == Entity::EndBlock) return Stop{};
    ByteSource& again = Again();
    again.MoveTo(offset);
    // The pair reader and the face's builder live in this frame, as in the first reading's.
    FaceBuilder<Changed> face;
    if constexpr (std::is_same_v<Pairs, BinaryPairs>) {
      BinaryPairs pairs(again, wide_codes_);
      return ReadAgainWith(pairs, face, entity, nested, map, handed);
    } else {
      TextPairs pairs(again);
      return ReadAgainWith(pairs, face, entity, nested, map, handed);
    }
  }

  template <typename AgainPairs>
  [[gnu::always_inline]] Stop ReadAgainWith(AgainPairs& pairs, FaceBuilder<Changed>& face,
                                            Entity entity, InsertBuilder& nested,
                                            const Placement* map, const Inherited* handed) {
    const bool placing = map != nullptr;
    // Faces are read only to be placed; a resolution looks at the INSERTs alone.
    bool face_read = placing && entity == Entity::Face;
    if (face_read) face.Begin(true);
    if (entity == Entity::Insert) nested.Begin(true, Changed);
    for (;;) {
      std::int16_t code = 0;
      DemandCode(pairs.ReadCode(code), Changed);
      if (face_read) [[likely]] {
        if (face.ReadCoordinate(pairs, code)) continue;
        if (code != EntityGroup) {
          face.ReadGroup(pairs, code);
          continue;
        }
        HandOnPlaced(face.End(), *map, *handed);
      } else if (code != EntityGroup) {
        if (entity == Entity::Insert) {
          nested.ReadGroup(pairs, code);
        } else {
          Demand(pairs.SkipValue(), Changed);
        }
        continue;
      }
      const bool insert_ended = entity == Entity::Insert;
      if (insert_ended) nested.End();
      ByteRun name;
      Demand(pairs.ReadText(name), Changed);
      entity = EntityOf(name, Changed);
      if (entity == Entity::Block || entity == Entity::End) Fail(Changed);
      if (insert_ended) return Stop{false, pairs.Offset(), entity};
      if (entity == Entity::EndBlock) return Stop{};
      face_read = placing && entity == Entity::Face;
      if (face_read) face.Begin(true);
      if (entity == Entity::Insert) nested.Begin(true, Changed);
    }
  }

  // A face of a definition where the placement puts it: every corner placed by the map, layer
  // "0" and colour 0 taken from the placing INSERT.
  void HandOnPlaced(FaceRecord& face, const Placement& map, const Inherited& handed) {
    // A triangle's fourth corner is its third, placed once.
    const bool triangle = std::memcmp(&face.P4, &face.P3, sizeof(Vertex)) == 0;
    for (Vertex* p : {&face.P1, &face.P2, &face.P3}) {
      const Vector3 placed = Place(map, {p->X, p->Y, p->Z});
      *p = Vertex{placed.X, placed.Y, placed.Z};
    }
    if (triangle) {
      face.P4 = face.P3;
    } else {
      const Vector3 placed = Place(map, {face.P4.X, face.P4.Y, face.P4.Z});
      face.P4 = Vertex{placed.X, placed.Y, placed.Z};
    }
    if (face.HasLayer && face.LayerName.View() == InheritedLayer) {
      face.HasLayer = handed.HasLayer;
      face.LayerName = handed.Layer;
    }
    if (face.HasColour && face.Colour == InheritedColour) {
      face.HasColour = handed.HasColour;
      face.Colour = handed.Colour;
    }
    if (counted_ == placement_end_) Fail(Changed);  // more faces than the resolution found
    HandOn(face);
  }

  // The second byte source, made at the first placement: a drawing without blocks needs none.
  ByteSource& Again() {
    if (again_ == nullptr) {
      again_ = std::make_unique<ByteSource>(bytes_.BlockSize());
      again_->StartAt(*bytes_.File(), 0);
      if (bytes_.EndsAtCtrlZ()) again_->EndAtCtrlZ();
    }
    return *again_;
  }

  ByteSource& bytes_;
  FaceSink& sink_;
  bool wide_codes_ = false;
  // The first reading's place: inside a definition or not, the named one it reads and where
  // that one's groups begin; and the builders of the entities other than faces.
  bool in_definition_ = false;
  Definition* definition_ = nullptr;
  std::uint64_t definition_offset_ = 0;
  InsertBuilder insert_;
  BlockHeader header_;
  Definitions definitions_;
  std::uint64_t counted_ = 0;  // the faces handed on
  std::uint64_t placement_end_ = 0;  // the count the placement being read must end at
  std::unique_ptr<ByteSource> again_;
};

}  // namespace

void ScanFaces(ByteSource& bytes, FaceSink& sink) {
  if (bytes.StartsWith(BinaryDxfSentinel)) {
    bytes.Take(BinaryDxfSentinel.size());
    DrawingScan<BinaryPairs>(bytes, sink).Run();
    return;
  }
  if (bytes.StartsWith(ByteOrderMark)) bytes.Take(ByteOrderMark.size());
  bytes.EndAtCtrlZ();
  DrawingScan<TextPairs>(bytes, sink).Run();
}

}  // namespace dunexa
