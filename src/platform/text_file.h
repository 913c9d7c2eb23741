// The one text-file object of the system: opens a named file for reading and hands out its bytes
// a block per system call, or creates one for writing and writes bytes and CR LF lines through a
// buffer of fixed size, into a temporary file that takes the file's name only when it is whole.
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

  // Starts a file that takes the name `name` once it is closed in full. Until then its bytes go
  // to a new temporary file in the same folder (".<name>.XXXXXX", made exclusively, with the
  // mode a new file gets, or the mode and owner of the regular file it is to replace), and
  // whatever holds the name stays as it is. The name may be free, a regular file this process
  // may write, or a link, which is replaced and never followed; a folder, a device, a fifo or
  // a file this process may not write is refused. A fatal signal removes the temporary file
  // (platform/fatal_signals.h); one file is being created at a time.
  void Create(std::string_view name, std::source_location where = std::source_location::current());
  void Write(std::string_view bytes, std::source_location where = std::source_location::current());
  // The text followed by CR LF.
  void WriteLine(std::string_view text,
                 std::source_location where = std::source_location::current());

  // Writes out what is buffered (when writing) and closes; a failure of either is a RunError.
  // A file being created is flushed to the disk and closed, then given its name, and then its
  // folder is flushed. A failure before the name is given removes the temporary file and
  // leaves the name as it was; a failure to flush the folder leaves the new file in place.
  void Close(std::source_location where = std::source_location::current());
  // Gives up the file being created when it cannot be finished: the temporary file is closed
  // and removed, and the name keeps what it held. Never fails: it runs while the failure that
  // stopped the file is on its way.
  void Discard() noexcept;
  bool IsOpen() const { return fd_ >= 0; }

 private:
  // One read at the position, or at `offset` when it is given.
  std::size_t Read(char* into, std::size_t max, const std::uint64_t* offset,
                   const std::source_location& where);
  // Back to no file: the descriptor closed (when open), nothing buffered, and the temporary
  // file of a file being created removed.
  void Forget() noexcept;
  void Flush(const std::source_location& where);
  // Gives the temporary file the name and flushes the folder that holds it.
  void Rename(const std::source_location& where);

  std::size_t block_size_;
  std::unique_ptr<char[]> buffer_;  // the write buffer
  std::size_t buffered_ = 0;
  int fd_ = -1;
  bool writing_ = false;
  std::uint64_t size_at_open_ = 0;
  // While a file is being created: the name it is to take, and its temporary file until it
  // has been renamed or removed (empty otherwise).
  std::string final_name_;
  std::string temporary_name_;
};

}  // namespace dunexa
