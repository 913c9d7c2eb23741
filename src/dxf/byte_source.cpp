// The DXF reader's bytes: blocks from the text file, the reading rules of line ends and Ctrl-Z,
// and what must be copied or gathered when it crosses a block.
#include "dxf/byte_source.h"

#include <algorithm>

#include "platform/program_end.h"
#include "platform/text_file.h"

namespace dunexa {

// The first place from `p` on that starts a page of memory.
char* ByteSource::AlignedUp(char* p) {
  const auto misaligned = reinterpret_cast<std::uintptr_t>(p) % BlockAlignment;
  return misaligned == 0 ? p : p + (BlockAlignment - misaligned);
}

ByteSource::ByteSource(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)),
      buffer_(new char[FrontPadding + Carry + BlockAlignment + block_size_ + Padding]()),
      block_(AlignedUp(buffer_.get() + FrontPadding + Carry)),
      copy_(new char[FrontPadding + CopyCapacity + Padding]()) {
  Stop();
}

void ByteSource::Start(TextFile& file) {
  file_ = &file;
  watcher_ = nullptr;
  end_seen_ = false;
  ctrl_z_ends_ = false;
  positional_ = false;
  block_offset_ = next_offset_ = 0;
  pos_ = end_ = Block();
  *end_ = '\n';
}

void ByteSource::StartAt(TextFile& file, std::uint64_t offset) {
  Start(file);
  positional_ = true;
  block_offset_ = next_offset_ = offset;
}

void ByteSource::MoveTo(std::uint64_t offset) {
  const auto held = static_cast<std::uint64_t>(end_ - Block());
  if (offset >= block_offset_ && offset - block_offset_ <= held) {
    pos_ = Block() + (offset - block_offset_);
    return;
  }
  end_seen_ = false;
  block_offset_ = next_offset_ = offset;
  pos_ = end_ = Block();
  *end_ = '\n';
}

void ByteSource::Stop() {
  file_ = nullptr;
  watcher_ = nullptr;
  end_seen_ = true;
  pos_ = end_ = Block();
  *end_ = '\n';
}

std::size_t ByteSource::ReadNextBlock(const std::source_location& where) {
  const std::size_t n = positional_ ? file_->ReadBlockAt(next_offset_, Block(), block_size_, where)
                                    : file_->ReadBlock(Block(), block_size_, where);
  // Bytes gathered before the block keep their offsets: they stand just before it.
  block_offset_ = next_offset_;
  next_offset_ += n;
  end_ = Block() + n;
  if (n == 0) {
    end_seen_ = true;
    // Fewer bytes than the file held at the start of the pass: it was cut while it was read.
    if (next_offset_ < file_->SizeAtOpen()) throw RunError(ErrorCode::DiskReadError, where);
  } else if (ctrl_z_ends_) {
    CutAtCtrlZ(Block());
  }
  *end_ = '\n';
  if (watcher_ != nullptr) watcher_->BlockRead(next_offset_, file_->SizeAtOpen());
  return static_cast<std::size_t>(end_ - Block());
}

void ByteSource::CutAtCtrlZ(char* from) {
  // Nothing after a Ctrl-Z is ever read: the bytes end there and no further block is read.
  if (void* z = std::memchr(from, CtrlZ, static_cast<std::size_t>(end_ - from))) {
    end_ = static_cast<char*>(z);
    *end_ = '\n';
    end_seen_ = true;
  }
}

void ByteSource::EndAtCtrlZ() {
  ctrl_z_ends_ = true;
  CutAtCtrlZ(pos_);
}

bool ByteSource::Refill(const std::source_location& where) {
  if (end_seen_) return false;
  pos_ = Block();
  return ReadNextBlock(where) != 0;
}

void ByteSource::AppendToCopy(const char* stop, std::size_t& kept, bool& cut) const {
  const std::size_t take = std::min(static_cast<std::size_t>(stop - pos_), CopyCapacity - kept);
  std::memcpy(copy_.get() + FrontPadding + kept, pos_, take);
  kept += take;
  for (const char* q = pos_ + take; !cut && q < stop; ++q) cut = *q != ' ';
}

ByteRun ByteSource::CopyLine(Leading skip, std::source_location where) {
  char* const out = copy_.get() + FrontPadding;
  std::size_t kept = 0;
  bool cut = false;
  const unsigned char lowest = skip == Leading::Blanks ? 32 : 0;
  bool leading = skip != Leading::Kept;
  for (;;) {
    if (pos_ == end_ && !Refill(where)) break;
    char* p = FindLineEnd(pos_);
    if (leading) {
      while (pos_ < p && static_cast<unsigned char>(*pos_) <= 32 &&
             static_cast<unsigned char>(*pos_) >= lowest) {
        ++pos_;
      }
      leading = pos_ == p;
    }
    AppendToCopy(p, kept, cut);
    if (p == end_) {
      pos_ = end_;
      continue;
    }
    // CR, CR LF or LF ends the line.
    const char ending = *p;
    pos_ = p + 1;
    if (ending == '\r') {
      if (pos_ == end_) Refill(where);
      if (pos_ < end_ && *pos_ == '\n') ++pos_;
    }
    break;
  }
  out[kept] = '\n';
  return ByteRun{out, kept, cut};
}

bool ByteSource::Gather(std::size_t count, const std::source_location& where) {
  while (static_cast<std::size_t>(end_ - pos_) < count) {
    if (end_seen_) return false;
    // The bytes left go just before the block, the next block after them.
    const std::size_t left = static_cast<std::size_t>(end_ - pos_);
    char* const start = Block() - left;
    std::memmove(start, pos_, left);
    pos_ = start;
    ReadNextBlock(where);
  }
  return true;
}

const char* ByteSource::TakeGathered(std::size_t count, const std::source_location& where) {
  if (!Gather(count, where)) {
    pos_ = end_;
    return nullptr;
  }
  const char* bytes = pos_;
  pos_ += count;
  return bytes;
}

const char* ByteSource::Peek(std::size_t count, std::source_location where) {
  return Gather(count, where) ? pos_ : nullptr;
}

bool ByteSource::StartsWith(std::string_view bytes, std::source_location where) {
  return Gather(bytes.size(), where) && std::memcmp(pos_, bytes.data(), bytes.size()) == 0;
}

bool ByteSource::TakeLongString(ByteRun& text, const std::source_location& where) {
  if (pos_ < end_) {
    if (const void* nul = std::memchr(pos_, '\0', static_cast<std::size_t>(end_ - pos_))) {
      const char* const at = static_cast<const char*>(nul);
      text = ByteRun{pos_, static_cast<std::size_t>(at - pos_), false};
      pos_ = const_cast<char*>(at) + 1;
      return true;
    }
  }
  char* const out = copy_.get() + FrontPadding;
  std::size_t kept = 0;
  bool cut = false;
  for (;;) {
    if (pos_ == end_ && !Refill(where)) return false;
    const void* nul = std::memchr(pos_, '\0', static_cast<std::size_t>(end_ - pos_));
    char* const stop = nul != nullptr ? static_cast<char*>(const_cast<void*>(nul)) : end_;
    AppendToCopy(stop, kept, cut);
    if (nul == nullptr) {
      pos_ = end_;
      continue;
    }
    pos_ = stop + 1;
    out[kept] = '\n';
    text = ByteRun{out, kept, cut};
    return true;
  }
}

}  // namespace dunexa
