// The text file: blocks in, bytes and CR LF lines out, one system call a block.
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

bool IsFile(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
  return S_ISREG(info.st_mode) && info.st_dev == device && info.st_ino == inode;
}

// Opens the file and reads its status; gives the descriptor, or -1 with errno set. Non-blocking,
// so that naming a pipe or a device cannot hang the program.
int OpenWithStatus(const std::string& path, int flags, struct stat& info) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

TextFile::TextFile(std::size_t block_size)
    : block_size_(std::max<std::size_t>(block_size, 1)), buffer_(new char[block_size_]) {}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::Exists(std::string_view name) {
  if (name.empty()) return false;
  struct stat info {};
  int fd = OpenWithStatus(std::string(name), O_RDONLY, info);
  if (fd < 0) return false;
  ::close(fd);
  return S_ISREG(info.st_mode);
}

void TextFile::Forget() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writing_ = false;
  buffered_ = 0;
  unfinished_ = false;
}

void TextFile::OpenRead(std::string_view name, std::source_location where) {
  Forget();
  struct stat info {};
  int fd = OpenWithStatus(std::string(name), O_RDONLY, info);
  if (fd < 0) Fail(errno, FileOperation::Open, where);
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES, FileOperation::Open, where);
  }
  // Back to blocking reads for a regular file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  size_at_open_ = static_cast<std::uint64_t>(info.st_size);
}

std::size_t TextFile::ReadBlock(char* into, std::size_t max, std::source_location where) {
  return Read(into, max, nullptr, where);
}

std::size_t TextFile::ReadBlockAt(std::uint64_t offset, char* into, std::size_t max,
                                  std::source_location where) {
  return Read(into, max, &offset, where);
}

std::size_t TextFile::Read(char* into, std::size_t max, const std::uint64_t* offset,
                           const std::source_location& where) {
  if (fd_ < 0 || writing_) throw RunError(ErrorCode::FileNotOpenForInput, where);
  CheckBreak();
  ssize_t n;
  do {
    n = offset == nullptr ? ::read(fd_, into, max)
                          : ::pread(fd_, into, max, static_cast<off_t>(*offset));
  } while (n < 0 && errno == EINTR && !BreakPending());
  CheckBreak();
  if (n < 0) Fail(errno, FileOperation::Read, where);
  return static_cast<std::size_t>(n);
}

void TextFile::Create(std::string_view name, std::source_location where) {
  Forget();
  std::string path(name);
  struct stat info {};
  int fd = OpenWithStatus(path, O_WRONLY | O_CREAT | O_TRUNC, info);
  if (fd < 0) Fail(errno, FileOperation::Create, where);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(info.st_mode)) {
    unfinished_ = true;
    unfinished_name_ = std::move(path);
    unfinished_device_ = info.st_dev;
    unfinished_inode_ = info.st_ino;
  }
  fd_ = fd;
  writing_ = true;
}

void TextFile::Write(std::string_view bytes, std::source_location where) {
  if (fd_ < 0 || !writing_) throw RunError(ErrorCode::FileNotOpenForOutput, where);
  while (!bytes.empty()) {
    if (buffered_ == block_size_) Flush(where);
    std::size_t take = std::min(block_size_ - buffered_, bytes.size());
    std::memcpy(buffer_.get() + buffered_, bytes.data(), take);
    buffered_ += take;
    bytes.remove_prefix(take);
  }
}

void TextFile::WriteLine(std::string_view text, std::source_location where) {
  Write(text, where);
  Write("\r\n", where);
}

void TextFile::Flush(const std::source_location& where) {
  const char* p = buffer_.get();
  const char* const end = p + buffered_;
  while (p < end) {
    ssize_t n = ::write(fd_, p, static_cast<std::size_t>(end - p));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, FileOperation::Write, where);
    }
    // A write that the disk takes only in part goes on with the rest; none at all is a failure.
    if (n == 0) throw RunError(ErrorCode::DiskWriteError, where);
    p += n;
  }
  buffered_ = 0;
}

void TextFile::Close(std::source_location where) {
  if (fd_ < 0) throw RunError(ErrorCode::FileNotOpen, where);
  const int fd = fd_;
  if (writing_) {
    try {
      Flush(where);
      // The report must be on the disk, not only accepted into the cache, before the run says so.
      if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        Fail(errno, FileOperation::Close, where);
      }
    } catch (...) {
      ::close(fd);
      fd_ = -1;
      throw;
    }
  }
  fd_ = -1;
  writing_ = false;
  buffered_ = 0;
  if (::close(fd) != 0 && errno != EINTR) Fail(errno, FileOperation::Close, where);
  unfinished_ = false;
}

void TextFile::Discard() noexcept {
  const bool unfinished = unfinished_;
  Forget();
  if (!unfinished) return;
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

}  // namespace dunexa
