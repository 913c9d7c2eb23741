// Placeholder until the reader lands.
#include "platform/text_file.h"

namespace dunexa {
TextFile::TextFile(std::size_t block_size) : block_size_(block_size), buffer_(new char[block_size]) {}
TextFile::~TextFile() = default;
bool TextFile::Exists(std::string_view) { return false; }
void TextFile::OpenRead(std::string_view, std::source_location) {}
void TextFile::Create(std::string_view, std::source_location) {}
void TextFile::Close(std::source_location) {}
bool TextFile::AtEnd(std::source_location) { return true; }
std::size_t TextFile::ReadLine(char*, std::size_t, std::source_location) { return 0; }
void TextFile::SkipLine(std::source_location) {}
std::size_t TextFile::ReadToken(char*, std::size_t, std::source_location) { return 0; }
void TextFile::Write(std::string_view, std::source_location) {}
void TextFile::WriteLine(std::string_view, std::source_location) {}
}  // namespace dunexa
