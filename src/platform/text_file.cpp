// The text file: blocks in, bytes and CR LF lines out, one system call a block; a file being
// created is written beside its name and renamed onto it once whole.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "platform/fatal_signals.h"
#include "platform/program_end.h"
#include "platform/test_hold.h"

namespace dunexa {

namespace {

[[noreturn]] void Fail(int error, FileOperation operation, const std::source_location& where) {
  throw RunError(ErrorCodeForErrno(error, operation), where);
}

// The temporary file's name keeps at most this much of the final name, so that the dot, the
// name and the suffix stay within a file name's 255 bytes.
constexpr std::size_t TemporaryNameKeeps = 240;
constexpr int TemporaryNameAttempts = 100;

// Six letters or digits, different at every call; a name taken already is tried again.
std::string TemporarySuffix() {
  static std::uint64_t calls = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t mix =
      (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
      (static_cast<std::uint64_t>(now.tv_sec) << 20) ^ (++calls * 0x9E3779B97F4A7C15u);
  mix ^= mix >> 29;
  mix *= 0xBF58476D1CE4E5B9u;
  mix ^= mix >> 32;
  constexpr std::string_view Letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'x');
  for (char& letter : suffix) {
    letter = Letters[mix % Letters.size()];
    mix /= Letters.size();
  }
  return suffix;
}

// The folder part of a path, with its last slash ("" for a name in the working folder).
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Makes the temporary file beside `path` and notes it for the fatal signals, with every signal
// blocked between the two; gives the descriptor, or -1 with errno set.
int MakeTemporaryFile(const std::string& path, std::string& temporary) {
  const std::string folder = FolderPart(path);
  const std::string name = path.substr(folder.size(), TemporaryNameKeeps);
  SignalBlock block;
  int fd = -1;
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    temporary = folder + "." + name + "." + TemporarySuffix();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                0666);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd >= 0 && !NoteTemporaryFile(temporary.c_str())) {
    ::close(fd);
    ::unlink(temporary.c_str());
    fd = -1;
    errno = ENAMETOOLONG;
  }
  return fd;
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

TextFile::~TextFile() { Forget(); }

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
  if (!temporary_name_.empty()) {
    SignalBlock block;
    ::unlink(temporary_name_.c_str());
    ForgetTemporaryFile();
  }
  temporary_name_.clear();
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
  HoldForTest("read");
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
  bool replaces_file = false;
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) Fail(EISDIR, FileOperation::Create, where);
    if (S_ISREG(info.st_mode)) {
      // A file that may not be written keeps what it holds, as when it was written in place.
      // The system is asked with the process's own rights, without opening the file: it may
      // be a second name of the input, which is never opened for writing.
      if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail(errno, FileOperation::Create, where);
      }
      replaces_file = true;
    } else if (!S_ISLNK(info.st_mode)) {
      // A device, fifo or socket where the file should be: never replaced by a file.
      Fail(EACCES, FileOperation::Create, where);
    }
  } else if (errno != ENOENT) {
    Fail(errno, FileOperation::Create, where);
  }
  std::string temporary;
  const int fd = MakeTemporaryFile(path, temporary);
  if (fd < 0) Fail(errno, FileOperation::Create, where);
  if (replaces_file) {
    // The new file takes the place of the old one with its owner (where this process may give
    // it) and its mode.
    [[maybe_unused]] int owner = ::fchown(fd, info.st_uid, info.st_gid);
    [[maybe_unused]] int mode = ::fchmod(fd, info.st_mode & 0777);
  }
  fd_ = fd;
  writing_ = true;
  final_name_ = std::move(path);
  temporary_name_ = std::move(temporary);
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
    HoldForTest("write");
  }
  buffered_ = 0;
}

void TextFile::Close(std::source_location where) {
  if (fd_ < 0) throw RunError(ErrorCode::FileNotOpen, where);
  if (!writing_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno, FileOperation::Close, where);
    return;
  }
  try {
    Flush(where);
    // The file must be on the disk, not only accepted into the cache, before it takes the name.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      Fail(errno, FileOperation::Close, where);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno, FileOperation::Close, where);
  } catch (...) {
    Forget();
    throw;
  }
  writing_ = false;
  buffered_ = 0;
  Rename(where);
}

void TextFile::Rename(const std::source_location& where) {
  int error = 0;
  {
    SignalBlock block;
    if (::rename(temporary_name_.c_str(), final_name_.c_str()) != 0) {
      error = errno;
      ::unlink(temporary_name_.c_str());
    }
    ForgetTemporaryFile();
  }
  temporary_name_.clear();
  if (error != 0) Fail(error, FileOperation::Close, where);
  HoldForTest("rename");
  // The new name is on the disk only once the folder is. A folder this process may not read
  // cannot be flushed; the file has its name all the same.
  std::string folder = FolderPart(final_name_);
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const int result = ::fsync(fd);
  error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL && error != EROFS) Fail(error, FileOperation::Close, where);
}

void TextFile::Discard() noexcept { Forget(); }

}  // namespace dunexa
