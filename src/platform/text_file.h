// The one text-file object of the system: opens a named file for reading and hands out its bytes
// a block per system call, or creates one for writing and writes bytes and CR LF lines through a
// buffer of fixed size.
// Not doing: lines, numbers or any other reading rule (the DXF reader above owns those),
// moving the reading position (a positional read leaves it where it is), more than one open
// file, any text encoding.
//
// Every failure after the existence test is a RunError with the error number mapped from errno
// and the place of the calling code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace dunexa {

class TextFile {
 public:
  static constexpr std::size_t DefaultBlockSize = 64 * 1024;

  // The block size is the size of the write buffer; tests use tiny ones.
  explicit TextFile(std::size_t block_size = DefaultBlockSize);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // True when the named file can be opened for reading and is a regular file; the file is
  // closed again at once. An empty name, a directory or a device does not exist.
  static bool Exists(std::string_view name);

  // Opens a regular file for reading at its start.
  void OpenRead(std::string_view name,
                std::source_location where = std::source_location::current());
  // The file's size when it was opened for reading.
  std::uint64_t SizeAtOpen() const { return size_at_open_; }
  // Reads the next bytes of the file into `into`, at most `max` of them, with one system call;
  // gives 0 at the physical end. The break key is looked at before and after the wait.
  std::size_t ReadBlock(char* into, std::size_t max,
                        std::source_location where = std::source_location::current());
  // Reads the bytes from `offset` on into `into`, at most `max` of them, with one system call,
  // without moving the position of ReadBlock; gives 0 at or past the physical end.
  std::size_t ReadBlockAt(std::uint64_t offset, char* into, std::size_t max,
                          std::source_location where = std::source_location::current());

  // Creates the named file anew, replacing a file of that name.
  void Create(std::string_view name, std::source_location where = std::source_location::current());
  void Write(std::string_view bytes, std::source_location where = std::source_location::current());
  // The text followed by CR LF.
  void WriteLine(std::string_view text,
                 std::source_location where = std::source_location::current());

  // Writes out what is buffered (when writing) and closes; a failure of either is a RunError.
  void Close(std::source_location where = std::source_location::current());
  // Gives up the file being created when it cannot be finished, closed or not: nothing more is
  // written and nothing written stays. A regular file is removed when the name is the file
  // itself and emptied when the name is a link to it; a device is left alone. Never fails: it
  // runs while the failure that stopped the file is on its way.
  void Discard() noexcept;
  bool IsOpen() const { return fd_ >= 0; }

 private:
  // One read at the position, or at `offset` when it is given.
  std::size_t Read(char* into, std::size_t max, const std::uint64_t* offset,
                   const std::source_location& where);
  // Back to no file: the descriptor closed (when open), nothing buffered, nothing unfinished.
  void Forget() noexcept;
  void Flush(const std::source_location& where);

  std::size_t block_size_;
  std::unique_ptr<char[]> buffer_;  // the write buffer
  std::size_t buffered_ = 0;
  int fd_ = -1;
  bool writing_ = false;
  std::uint64_t size_at_open_ = 0;
  // The regular file made by Create until it is closed in full, for Discard.
  bool unfinished_ = false;
  std::string unfinished_name_;
  std::uint64_t unfinished_device_ = 0;
  std::uint64_t unfinished_inode_ = 0;
};

}  // namespace dunexa
