// The plain reference reader of a drawing: what the faces of a DXF file are, written for clarity
// and for nothing else. It holds the whole file in memory, stores every definition's entities,
// and has no fast path. It shares the placement maps with the program (so that placed corners
// agree to the bit) and nothing of the program's reader. The unit tests and the fuzz target hold
// the program's reader to it.
//
// The rules, in the order a file meets them:
//
// Pairs, text form. Lines end at CR, CR LF or LF; a Ctrl-Z ends the file; a UTF-8 byte-order mark
// at the very start is skipped. Where a group code is due, the line without its leading and
// trailing blanks (code 32) must be an integer of at most 32 bytes in the integer grammar (a
// sign, then decimal digits or "$" and hexadecimal digits, within 32 bits); the code is its low
// 16 bits. Any other line there is error 106. The next line is the value. A number is the first
// run of bytes above 32 of its value line, of at most 32 bytes for an integer and 64 for a real,
// in the integer or real grammar; the rest of the line is not looked at.
// Pairs, binary form (after its 22-byte sentinel): codes of 16 bits when the file begins with the
// 16-bit form of 0 SECTION, 2 HEADER, 9 $ACADVER, 1 and a version later than AC1009, else of one
// byte (255 then 16 bits for a larger code). The value's type follows from the code: strings
// 0-9, 100-102, 105, 300-309, 320-369, 390-399, 410-419, 430-439, 470-481, 999, 1000-1009;
// reals 10-59, 110-149, 210-239, 460-469, 1010-1059; 16-bit integers 60-79, 170-179, 270-289,
// 370-389, 400-409, 1060-1070; 32-bit 90-99, 420-429, 440-459, 1071; 64-bit 160-169; one-byte
// flags 290-299; chunks (a length byte of at most 127, then the bytes) 310-319 and 1004. A code
// of no type, or a longer chunk, is error 106. A real that is not finite, or a value of another type than the one asked for, is 106.
// The end. The file ends at the pair 0/EOF; nothing after it is read. The physical end, or a
// Ctrl-Z in a text file, anywhere before it is error 100, also inside a pair; an empty file is
// 100.
// Entities begin at a pair of code 0; the name is its value with trailing blanks ignored,
// compared exactly. A name, a layer (8) or a block name (2) is kept to its first 255 bytes, and
// a byte below 32 among those is error 106 (code-0 names of any entity; 8 and 2 where read).
// Definitions: BLOCK opens one, ENDBLK closes it; a BLOCK inside an open definition, an ENDBLK
// with none open and 0/EOF inside one are 106. BLOCK reads 2 (its name; compared ignoring ASCII
// case; a second definition of a name is 106), 70 (bit 4: an external reference) and the base
// point 10/20/30 (default 0), each at most once (106). A BLOCK without 2, an external reference
// and a definition named "*Paper_Space..." (ignoring case) place nothing.
// Faces (3DFACE) read 8, 62 and 10 to 33, and outside definitions 67; each at most once (106).
// Corners 1 to 3 must be whole, corner 4 whole or absent (then it is corner 3); a face closed by
// code 0 otherwise is 106.
// INSERTs read 2, 8, 62, 10/20/30 (default 0), 41/42/43 (default 1), 50 (default 0), 70/71
// (default 1), 44/45 (default 0), 210/220/230 (default 0,0,1) and outside definitions 67; each
// at most once (106); an extrusion of length 0 is 106.
// Model space is what stands outside definitions with 67 other than 1 (67 = 1 is paper space,
// read and checked, counting nothing). A model-space face counts as read. A model-space INSERT,
// at its end, must name a definition read before it (else 106); one naming a definition that
// places nothing places nothing. Otherwise its whole expansion is resolved first: every nested
// INSERT, depth first in file order, must name a definition read so far (106); a definition met
// again inside its own expansion, or a chain of more than 64 placements, is 202; and when the
// faces counted so far and those the placement adds (faces of the definition times cells,
// through nested placements, saturating in 64 bits) pass 2^32 the run ends with 215. Then the
// block's faces are handed on cell by cell, rows outside and columns inside, within a cell in
// file order, nested placements where they stand; each corner placed by the map composed from
// the model-space INSERT inward. A placed face of layer "0" takes the layer of the INSERT that
// places it, resolved the same way for an INSERT standing in a definition (an INSERT without 8
// passes on none); colour 0 likewise takes the INSERT's colour. Faces without 8 or 62 count in
// no layer or no colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dunexa::reference {

struct ReferenceFace {
  std::array<double, 12> Corners{};  // P1 to P4, X Y Z each
  std::optional<std::string> Layer;
  std::optional<std::int32_t> Colour;
};

struct ReferenceOutcome {
  int Error = 0;                     // 0, or the error number that ends the run
  std::vector<ReferenceFace> Faces;  // the faces that count, in the order they are handed on
  // The drawing places more faces than the reader was asked to hand out: no outcome.
  bool OverLimit = false;
};

// The outcome of reading `bytes` as a DXF file; at most `face_limit` faces are handed out.
ReferenceOutcome ReadDrawing(std::string_view bytes,
                             std::uint64_t face_limit = std::uint64_t{1} << 32);

}  // namespace dunexa::reference
