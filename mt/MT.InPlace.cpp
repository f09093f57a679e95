/*
 * Writes a saved document over its open file in place, and builds the ending that every failed
 * Close report shares. WriteInPlace keeps a copy of the old bytes it overwrites. On failure,
 * Restore puts them and the old length back, and FailedClose names which FileLeft state holds.
 */
#include "mt/MT.InPlace.h"

#include <windows.h>

#include <algorithm>

namespace MT {

std::wstring FailedClose(const std::wstring& report, FileLeft left, const std::wstring& path) {
  // Indexed by the FileLeft value, so this order must follow kUnchanged, kRestored, kDamaged.
  static const wchar_t* const states[] = {L"Файл не изменён", L"Файл восстановлен как был",
                                          L"Файл не восстановлен и может быть повреждён"};
  return report + L"\r\nДокумент не записан. " + states[static_cast<int>(left)] +
         L", документ остаётся открытым, и следующее закрытие INI-файла запишет его снова:\r\n\"" + path +
         L"\"\r\n";
}

namespace {

// After a failed write in place: writes back the kept old bytes up to where the writes over them came
// (none when `overwritten` is false) and gives the file its old length; false when that fails too.
bool Restore(Utils::FileHdd& file, const std::string& kept, bool overwritten, unsigned __int64 old) {
  try {
    if (overwritten) {
      // The file pointer after the failure marks how far the writes over the old bytes came. Only
      // that much of the kept copy is written back.
      const unsigned __int64 reached = static_cast<unsigned __int64>(file._SetPointer(file.hFile, FILE_CURRENT, 0));
      file._SetPointer(file.hFile, FILE_BEGIN, 0);
      file._Write(file.hFile, kept.data(), std::min<unsigned __int64>(reached, kept.size()));
    }
    // Undoes the tail written past the old end: with an old length of 100 and a new one of 150,
    // the file is cut back to 100 bytes.
    if (file._Size64(file.hFile) != old) {
      file._SetPointer(file.hFile, FILE_BEGIN, static_cast<__int64>(old));
      file.SetEndPhysical(file.hFile);
    }
    return true;
  } catch (const std::wstring&) {
    return false;
  }
}

}  // namespace

void WriteInPlace(Utils::FileHdd& file, const SavedBytes& bytes) {
  const unsigned __int64 old = Unchanging(file, [&] { return file._Size64(file.hFile); });
  const unsigned __int64 size = bytes.Size();
  const auto write = [&](const void* data, size_t n) { file._Write(file.hFile, data, n); };
  std::string kept;
  bool overwritten = false;
  try {
    kept.resize(static_cast<size_t>(std::min(old, size)));
    file._SetPointer(file.hFile, FILE_BEGIN, 0);
    file._Read(file.hFile, &kept[0], kept.size());
    if (size > old) {
      file._SetPointer(file.hFile, FILE_BEGIN, static_cast<__int64>(old));
      bytes.Range(old, size, write);
    }
    file._SetPointer(file.hFile, FILE_BEGIN, 0);
    // Set just before the first write over old bytes, so a failure before it only restores the
    // length and reports the file unchanged.
    overwritten = true;
    bytes.Range(0, kept.size(), write);
    if (size < old) file.SetEndPhysical(file.hFile);
  } catch (const std::wstring& report) {
    const bool restored = Restore(file, kept, overwritten, old);
    throw FailedClose(report,
                      !restored ? FileLeft::kDamaged : overwritten ? FileLeft::kRestored : FileLeft::kUnchanged,
                      file.GetPath());
  }
}

}  // namespace MT
