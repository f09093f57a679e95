#pragma once
// Close's write over the open file itself, which puts the old bytes back when it fails, and the ending
// that every failed Close's report shares: what is true of the file, and that the document stays open.
#include <string>

#include "mt/MT.SavedBytes.h"
#include "utils/Utils.FileHdd.h"

namespace MT {

// What is true of the file after a failed Close.
enum class FileLeft { kUnchanged, kRestored, kDamaged };

// The report of a failed Close: the failure's own report, then what is true of the file and that the
// document stays open for the next Close.
std::wstring FailedClose(const std::wstring& report, FileLeft left, const std::wstring& path);

// Runs a step of Close that leaves the file as it is: its report ends with the file unchanged.
template <typename F>
auto Unchanging(Utils::FileHdd& file, F&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::wstring& report) {
    throw FailedClose(report, FileLeft::kUnchanged, file.GetPath());
  }
}

// Writes the bytes over the open file from its start and gives it their length. The old bytes that
// the write goes over are read first, then what lies past the file's end is written (a disk that has
// no room for it fails before an old byte changes), then the rest over the file, and a longer file is
// cut. A failure on the way writes the old bytes back and gives the file its old length; the report
// says what is true of the file.
void WriteInPlace(Utils::FileHdd& file, const SavedBytes& bytes);

}  // namespace MT
