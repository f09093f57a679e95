#pragma once
// Generated INI documents of the shapes the benchmarks of Open, Make and Close use, documents of
// int keys, and the plain file write they compare with. Every line is one the document check
// accepts as it is, so a document comes back from Close byte for byte
// (an LF-only one with CR LF line ends). The texts are ASCII: the same text serves an ANSI file
// and a UTF-16 one.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace BenchDocuments {

enum class Shape { Short, LfOnly, Arrays, OneKey, BigSection };

inline const Shape kShapes[] = {Shape::Short, Shape::LfOnly, Shape::Arrays, Shape::OneKey, Shape::BigSection};

inline const char* Name(Shape shape) {
  switch (shape) {
    case Shape::Short: return "short";
    case Shape::LfOnly: return "lf-only";
    case Shape::Arrays: return "arrays";
    case Shape::OneKey: return "one-key";
    case Shape::BigSection: return "big-section";
  }
  return "";
}

inline const char* Description(Shape shape) {
  switch (shape) {
    case Shape::Short: return "short lines (key7=104007), sections of 20 keys, a comment line every 3 sections";
    case Shape::LfOnly: return "the short lines with LF-only line ends";
    case Shape::Arrays: return "array lines of about 1000 characters, sections of 20 keys";
    case Shape::OneKey: return "sections of one key each";
    case Shape::BigSection: return "sections of 100,000 short keys (the 1 MB document: one section)";
  }
  return "";
}

// The value of the n-th key of the short lines: six digits.
inline int ShortValue(unsigned long long n) { return static_cast<int>(100000 + (n * 7919) % 900000); }

struct Document {
  std::wstring text;
  size_t lines = 0;     // line ends in the text
  size_t sections = 0;  // section names (End lines aside)
};

// A document of about `utf16Bytes` bytes as UTF-16 text: sections are added until the text has
// that size; the section being filled then gets its End line.
inline Document Generate(Shape shape, size_t utf16Bytes) {
  const bool lf = shape == Shape::LfOnly;
  const wchar_t* eol = lf ? L"\n" : L"\r\n";
  const size_t keysPerSection = shape == Shape::OneKey ? 1 : shape == Shape::BigSection ? 100000 : 20;
  Document doc;
  std::wstring& t = doc.text;
  t.reserve(utf16Bytes / 2 + 4096);
  auto line = [&](const std::wstring& s) {
    t += s;
    t += eol;
    ++doc.lines;
  };
  auto full = [&] { return t.size() * 2 >= utf16Bytes; };
  unsigned long long n = 0;  // running number for the values
  for (size_t s = 0; !full(); ++s) {
    if (s % 3 == 0) line(L"// comment line before section " + std::to_wstring(s));
    line(L"[S" + std::to_wstring(s) + L"]");
    ++doc.sections;
    for (size_t k = 0; k < keysPerSection && !full(); ++k, ++n) {
      std::wstring value;
      if (shape == Shape::Arrays) {
        for (unsigned i = 0; i < 150; ++i) {
          if (i) value += L',';
          value += std::to_wstring((n * 131 + i * 977) % 10000) + L'.' + std::to_wstring((n + i) % 100);
        }
      } else {
        value = std::to_wstring(ShortValue(n));
      }
      line((shape == Shape::Arrays ? L"arr" : L"key") + std::to_wstring(k) + L'=' + value);
    }
    line(L"[End]");
  }
  return doc;
}

// The change that the benchmarks make before Close, so that Close has a changed document to save:
// the first key of the middle section gets a value of the same length, each digit of its value
// turned to the next (9 to 0). The file Close writes keeps its size.
inline std::wstring ChangedSection(const Document& doc) { return L"S" + std::to_wstring(doc.sections / 2); }
inline const wchar_t* ChangedKey(Shape shape) { return shape == Shape::Arrays ? L"arr0" : L"key0"; }
inline std::wstring SameLengthChange(std::wstring value) {
  for (wchar_t& c : value)
    if (c >= L'0' && c <= L'9') c = c == L'9' ? L'0' : static_cast<wchar_t>(c + 1);
  return value;
}

// The text that Close writes after that change: every line end CR LF.
inline std::wstring ChangedText(const Document& doc) {
  std::wstring t = doc.text;
  const size_t header = t.find(L"[" + ChangedSection(doc) + L"]");
  const size_t value = t.find(L'=', t.find(L'\n', header)) + 1;
  const size_t end = t.find_first_of(L"\r\n", value);
  t.replace(value, end - value, SameLengthChange(t.substr(value, end - value)));
  std::wstring crlf;
  crlf.reserve(t.size() + doc.lines);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == L'\n' && (i == 0 || t[i - 1] != L'\r')) crlf += L'\r';
    crlf += t[i];
  }
  return crlf;
}

// Int keys in short lines (key7=104007): sections S0, S1, ... of `perSection` keys key0, key1, ...,
// each section followed by an End line; values[s * perSection + k] is key k of section s.
inline std::wstring KeyText(size_t perSection, const std::vector<int>& values) {
  std::wstring t;
  t.reserve(values.size() * 18 + values.size() / perSection * 16);
  for (size_t i = 0; i < values.size(); ++i) {
    const size_t k = i % perSection;
    if (k == 0) t += L"[S" + std::to_wstring(i / perSection) + L"]\r\n";
    t += L"key" + std::to_wstring(k) + L'=' + std::to_wstring(values[i]) + L"\r\n";
    if (k + 1 == perSection) t += L"[End]\r\n";
  }
  return t;
}

// The bytes of a document's file: the FF FE mark and UTF-16LE (flag 1), or ANSI text (flag 0; the
// generated texts are ASCII).
inline std::string FileBytes(const std::wstring& text, int flag) {
  if (!flag) return std::string(text.begin(), text.end());
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return bytes;
}

// Writes `bytes` to a new file as a program writes a file of its own: CreateFileW, one WriteFile,
// CloseHandle.
inline bool WriteNewFile(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

}  // namespace BenchDocuments
