// The text file: one buffer, a block per system call, and the system's line and end rules.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/program_end.h"

namespace dunexa {

namespace {

[[noreturn]] void Fail(int error, FileOperation operation, const std::source_location& where) {
  throw RunError(ErrorCodeForErrno(error, operation), where);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsFile(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
  return S_ISREG(info.st_mode) && info.st_dev == device && info.st_ino == inode;
}

}  // namespace

TextFile::TextFile(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)),
      buffer_(new char[FrontPadding + block_size_ + Padding]()) {
  pos_ = end_ = Block();
  *end_ = '\n';
}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::Exists(std::string_view name) {
  if (name.empty()) return false;
  std::string path(name);
  // Non-blocking, so that naming a pipe does not hang the question.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

void TextFile::OpenRead(std::string_view name, std::source_location where) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  unfinished_ = false;
  std::string path(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) Fail(errno, FileOperation::Open, where);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    ::close(fd);
    Fail(error, FileOperation::Open, where);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES, FileOperation::Open, where);
  }
  // Back to blocking reads for a regular file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  writing_ = false;
  end_seen_ = false;
  pos_ = end_ = Block();
  *end_ = '\n';
}

void TextFile::Create(std::string_view name, std::source_location where) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  unfinished_ = false;
  std::string path(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) Fail(errno, FileOperation::Create, where);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    unfinished_ = true;
    unfinished_name_ = std::move(path);
    unfinished_device_ = info.st_dev;
    unfinished_inode_ = info.st_ino;
  }
  fd_ = fd;
  writing_ = true;
  end_seen_ = false;
  pos_ = Block();
  end_ = Block() + block_size_;
}

void TextFile::Close(std::source_location where) {
  if (fd_ < 0) throw RunError(ErrorCode::FileNotOpen, where);
  int fd = fd_;
  if (writing_) {
    try {
      Flush(where);
    } catch (...) {
      ::close(fd);
      fd_ = -1;
      throw;
    }
    // The report must be on the disk, not only accepted into the cache, before the run says so.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
      int error = errno;
      ::close(fd);
      fd_ = -1;
      Fail(error, FileOperation::Close, where);
    }
  }
  fd_ = -1;
  writing_ = false;
  pos_ = end_ = Block();
  *end_ = '\n';
  if (::close(fd) != 0 && errno != EINTR) Fail(errno, FileOperation::Close, where);
  unfinished_ = false;
}

void TextFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writing_ = false;
  pos_ = end_ = Block();
  *end_ = '\n';
  if (!unfinished_) return;
  unfinished_ = false;
  // Only the file Create made is touched, never what has taken its name since.
  const char* name = unfinished_name_.c_str();
  struct stat info {};
  if (::lstat(name, &info) == 0 && IsFile(info, unfinished_device_, unfinished_inode_)) {
    ::unlink(name);
    return;
  }
  int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  if (::fstat(fd, &info) == 0 && IsFile(info, unfinished_device_, unfinished_inode_)) {
    [[maybe_unused]] int ignored = ::ftruncate(fd, 0);
  }
  ::close(fd);
}

bool TextFile::Refill(const std::source_location& where) {
  if (end_seen_ || fd_ < 0 || writing_) return false;
  CheckBreak();
  ssize_t n;
  do {
    n = ::read(fd_, Block(), block_size_);
  } while (n < 0 && errno == EINTR && !BreakPending());
  CheckBreak();
  if (n < 0) Fail(errno, FileOperation::Read, where);
  pos_ = Block();
  end_ = Block() + n;
  if (n == 0) end_seen_ = true;
  // Nothing after a Ctrl-Z is ever read: the block ends there and no further block is read.
  if (void* z = std::memchr(pos_, CtrlZ, static_cast<std::size_t>(n))) {
    end_ = static_cast<char*>(z);
    end_seen_ = true;
  }
  *end_ = '\n';
  return pos_ < end_;
}

std::size_t TextFile::ReadLineAcrossBlocks(char* out, std::size_t max,
                                           const std::source_location& where) {
  std::size_t count = 0;
  for (;;) {
    if (pos_ == end_ && !Refill(where)) return count;
    char* p = pos_;
    while (p < end_ && !IsLineEnd(*p)) ++p;
    std::size_t take = std::min(static_cast<std::size_t>(p - pos_), max - count);
    if (take != 0) std::memcpy(out + count, pos_, take);
    count += take;
    if (p == end_) {
      pos_ = end_;
      continue;
    }
    // CR, CR LF or LF ends the line.
    char ending = *p;
    pos_ = p + 1;
    if (ending == '\r') {
      if (pos_ == end_) Refill(where);
      if (pos_ < end_ && *pos_ == '\n') ++pos_;
    }
    return count;
  }
}

void TextFile::SkipLineAcrossBlocks(const std::source_location& where) {
  ReadLineAcrossBlocks(nullptr, 0, where);
}

std::size_t TextFile::ReadToken(char* out, std::size_t keep, std::source_location where) {
  // Blanks, tabs, line ends and other control bytes before the run, across lines.
  for (;;) {
    while (pos_ < end_ && static_cast<unsigned char>(*pos_) <= 32) ++pos_;
    if (pos_ < end_) break;
    if (!Refill(where)) return 0;
  }
  std::size_t count = 0;
  for (;;) {
    char* p = pos_;
    while (p<end_&& static_cast<unsigned char>(*p)> 32) ++p;
    std::size_t take = std::min(static_cast<std::size_t>(p - pos_), keep - count);
    if (take != 0) std::memcpy(out + count, pos_, take);
    count += take;
    pos_ = p;
    if (p < end_ || !Refill(where)) return count;
  }
}

void TextFile::Write(std::string_view bytes, std::source_location where) {
  if (fd_ < 0 || !writing_) throw RunError(ErrorCode::FileNotOpenForOutput, where);
  while (!bytes.empty()) {
    std::size_t room = static_cast<std::size_t>(end_ - pos_);
    if (room == 0) {
      Flush(where);
      continue;
    }
    std::size_t take = std::min(room, bytes.size());
    std::memcpy(pos_, bytes.data(), take);
    pos_ += take;
    bytes.remove_prefix(take);
  }
}

void TextFile::WriteLine(std::string_view text, std::source_location where) {
  Write(text, where);
  Write("\r\n", where);
}

void TextFile::Flush(const std::source_location& where) {
  const char* p = Block();
  while (p < pos_) {
    ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pos_ - p));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, FileOperation::Write, where);
    }
    // A write that the disk takes only in part goes on with the rest; none at all is a failure.
    if (n == 0) throw RunError(ErrorCode::DiskWriteError, where);
    p += n;
  }
  pos_ = Block();
}

}  // namespace dunexa
