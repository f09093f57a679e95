// The export table: the built DLL, loaded from a terminal's Libraries folder, exports exactly the
// listed names, with ordinals in alphabetical order; the rows of the frame carry the listed signature
// texts and report lines; the README's MQL5 #import block declares every export with its MQL types.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo/PeExports.h"
#include "exports/Scrivo.h"
#include "exports/Tavrin.h"
#include "support/Terminal.h"

namespace {

// Every exported function, written out by hand. The document exports report their source line, so
// only their names are listed; the other rows give their signature text and report line. Taking
// each address checks that Scrivo.h declares it and links its row into this program.
struct Listed {
  std::string name;
  const void* address;
  std::string signature;  // empty: not listed
  int line;
};

#define SCRIVO_NAME(NAME) {#NAME, reinterpret_cast<const void*>(&NAME), "", 0},
#define SCRIVO_ROW(NAME, SIGNATURE, LINE) {#NAME, reinterpret_cast<const void*>(&NAME), SIGNATURE, LINE},
const std::vector<Listed> kListed = {
    SCRIVO_NAME(ScrivoClearText) SCRIVO_NAME(ScrivoClose) SCRIVO_NAME(ScrivoDelete) SCRIVO_NAME(ScrivoIsKeyA)
    SCRIVO_NAME(ScrivoIsKeyW) SCRIVO_NAME(ScrivoIsSectionA) SCRIVO_NAME(ScrivoIsSectionW) SCRIVO_NAME(ScrivoKeysA)
    SCRIVO_NAME(ScrivoKeysW) SCRIVO_NAME(ScrivoMake) SCRIVO_NAME(ScrivoOpenA) SCRIVO_NAME(ScrivoOpenW)
    SCRIVO_NAME(ScrivoSectionByIndexA) SCRIVO_NAME(ScrivoSectionByIndexW) SCRIVO_NAME(ScrivoSectionClose)
    SCRIVO_NAME(ScrivoSectionOpenA) SCRIVO_NAME(ScrivoSectionOpenW) SCRIVO_NAME(ScrivoSectionsA)
    SCRIVO_NAME(ScrivoSectionsW) SCRIVO_NAME(ScrivoSize) SCRIVO_NAME(ScrivoTextA) SCRIVO_NAME(ScrivoTextW)
#include "export_rows_writers.inc"
#include "export_rows_readers.inc"
};
#undef SCRIVO_NAME
#undef SCRIVO_ROW

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const Listed& e : kListed) names.push_back(e.name);
  return names;
}

// The (ordinal, name) pairs the list implies: ordinals 1.. in the names' byte order.
std::vector<std::pair<unsigned, std::string>> Expected() {
  std::vector<std::string> sorted = Names();
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<unsigned, std::string>> out;
  for (size_t i = 0; i < sorted.size(); ++i) out.emplace_back(static_cast<unsigned>(i + 1), sorted[i]);
  return out;
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(list);
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

// MQL5 types of the C types that signature texts spell.
std::string MqlValue(const std::string& c) {
  static const std::map<std::string, std::string> types = {
      {"bool", "bool"},   {"char", "char"},   {"unsigned char", "uchar"}, {"short", "short"},
      {"unsigned short", "ushort"}, {"int", "int"}, {"unsigned int", "uint"}, {"__int64", "long"},
      {"unsigned __int64", "ulong"}, {"float", "float"}, {"double", "double"}, {"void", "void"}};
  const auto it = types.find(c);
  return it == types.end() ? "(no MQL type for \"" + c + "\")" : it->second;
}

std::string MqlParameter(const std::string& c) {
  const std::string array = " *const ";
  if (c == "const char *") return "uchar &[]";  // an ANSI text: StringToCharArray bytes
  if (c == "const wchar_t *") return "string";
  if (c == "const char **" || c == "const wchar_t **") return "const long &[]";  // text addresses
  if (c == "char **" || c == "wchar_t **") return "long &[]";  // addresses of buffers to fill
  if (c.rfind("struct MT::_MQLSTR", 0) == 0) return "string &[]";
  if (c.size() > array.size() && c.compare(c.size() - array.size(), array.size(), array) == 0)
    return "const " + MqlValue(c.substr(0, c.size() - array.size())) + " &[]";
  if (c.size() > 2 && c.compare(c.size() - 2, 2, " *") == 0) return MqlValue(c.substr(0, c.size() - 2)) + " &[]";
  if (c.rfind("const ", 0) == 0) return MqlValue(c.substr(6));
  return MqlValue(c);
}

std::string MqlResult(const std::string& c) {
  if (c == "char *") return "long";  // the address of an ANSI text
  if (c == "wchar_t *") return "string";
  return MqlValue(c);
}

// "int ScrivoIsKeyW(string)" from the signature text "int __cdecl ScrivoIsKeyW(const wchar_t *)".
std::string MqlFromSignature(const std::string& signature) {
  const size_t call = signature.find("__cdecl ");
  const size_t open = signature.find('(');
  const std::string name = signature.substr(call + 8, open - call - 8);
  const std::string list = signature.substr(open + 1, signature.size() - open - 2);
  std::string out = MqlResult(Trim(signature.substr(0, call))) + " " + name + "(";
  if (list != "void") {
    const std::vector<std::string> parts = Split(list);
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + MqlParameter(parts[i]);
  }
  return out + ")";
}

// The same form of a README declaration, parameter names dropped: "void ScrivoOpenA(uchar &name[], ...)"
// gives "void ScrivoOpenA(uchar &[],...)".
std::string MqlFromDeclaration(const std::string& result, const std::string& name, const std::string& list) {
  static const std::regex named(R"(^(.*?)\b[A-Za-z_]\w*\s*(\[\])?$)");
  std::string out = result + " " + name + "(";
  if (!Trim(list).empty()) {
    const std::vector<std::string> parts = Split(list);
    for (size_t i = 0; i < parts.size(); ++i) {
      std::smatch m;
      const std::string part = Trim(parts[i]);
      out += (i ? "," : "");
      out += std::regex_match(part, m, named) ? Trim(m[1].str()) + m[2].str() : "(unnamed " + part + ")";
    }
  }
  return out + ")";
}

// name -> declaration of every function of the README's first #import "Scrivo.dll" block.
std::map<std::string, std::string> ReadmeImports() {
  std::ifstream readme(SCRIVO_SOURCE_DIR "/README.md");
  EXPECT_TRUE(readme.good());
  static const std::regex declaration(R"(^\s*(\w+)\s+(\w+)\s*\(([^)]*)\)\s*;\s*$)");
  std::map<std::string, std::string> imports;
  std::string line;
  bool inBlock = false;
  while (std::getline(readme, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#import", 0) == 0) {
      if (inBlock) break;  // the first block is the one
      inBlock = line == "#import \"Scrivo.dll\"";
      continue;
    }
    if (!inBlock) continue;
    const std::string code = Trim(line.substr(0, line.find("//")));
    if (code.empty()) continue;
    std::smatch m;
    if (!std::regex_match(code, m, declaration)) {
      ADD_FAILURE() << "not a declaration: " << line;
      continue;
    }
    EXPECT_TRUE(imports.emplace(m[2].str(), MqlFromDeclaration(m[1].str(), m[2].str(), m[3].str())).second)
        << m[2].str() << " declared twice";
  }
  return imports;
}

}  // namespace

TEST(ExportTable, DllExportsExactlyTheListInAlphabeticalOrdinalOrder) {
  const HMODULE module = TestSupport::Library::Handle();
  ASSERT_NE(module, nullptr);
  auto exports = PeExports::List(module);
  EXPECT_EQ(exports, Expected());
  EXPECT_EQ(PeExports::FunctionCount(module), kListed.size()) << "no export without a name";
  for (const auto& [ordinal, name] : exports) {
    FARPROC byName = GetProcAddress(module, name.c_str());
    FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    EXPECT_NE(byName, nullptr) << name;
    EXPECT_EQ(byName, byOrdinal) << name;
  }
}

TEST(ExportTable, DefinitionFileListsTheSameOrdinals) {
  std::ifstream def(SCRIVO_SOURCE_DIR "/exports/Scrivo.def");
  ASSERT_TRUE(def.good());
  std::string line;
  std::vector<std::pair<unsigned, std::string>> listed;
  bool inExports = false;
  while (std::getline(def, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first == "EXPORTS") {
      inExports = true;
      continue;
    }
    if (!inExports || first.empty()) continue;
    ASSERT_EQ(second.rfind('@', 0), 0u) << line;
    listed.emplace_back(static_cast<unsigned>(std::stoul(second.substr(1))), first);
  }
  EXPECT_EQ(listed, Expected());
}

TEST(ExportTable, RowsCarryTheListedSignaturesAndReportLines) {
  std::map<std::string, const Scrivo::Export*> rows;
  for (const Scrivo::Export* row : Scrivo::Exports()) {
    EXPECT_TRUE(rows.emplace(row->sName, row).second) << row->sName << " has two rows";
  }
  std::vector<std::string> rowNames;
  for (const auto& [name, row] : rows) rowNames.push_back(name);
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(rowNames, names) << "one row per listed export";
  for (const Listed& e : kListed) {
    if (e.signature.empty() || !rows.count(e.name)) continue;
    EXPECT_EQ(rows[e.name]->sSignature, e.signature) << e.name;
    EXPECT_EQ(rows[e.name]->nLine, e.line) << e.name;
  }
}

TEST(ExportTable, ReadmeImportBlockDeclaresEveryExportWithItsMqlTypes) {
  std::map<std::string, std::string> imports = ReadmeImports();
  EXPECT_EQ(Scrivo::Exports().size(), kListed.size());
  for (const Scrivo::Export* row : Scrivo::Exports()) {
    const auto it = imports.find(row->sName);
    if (it == imports.end()) {
      ADD_FAILURE() << row->sName << " is not imported";
      continue;
    }
    EXPECT_EQ(it->second, MqlFromSignature(row->sSignature)) << row->sSignature;
    imports.erase(it);
  }
  for (const auto& [name, declaration] : imports) ADD_FAILURE() << "no export " << declaration;
}

TEST(ExportTable, TheMqlFormsOfSignaturesAndDeclarations) {
  EXPECT_EQ(MqlFromSignature("void __cdecl ScrivoSetKeyDoubleArray2A(const char *,double *const ,"
                             "const unsigned __int64,const unsigned __int64,const int)"),
            "void ScrivoSetKeyDoubleArray2A(uchar &[],const double &[],ulong,ulong,int)");
  EXPECT_EQ(MqlFromSignature("char *__cdecl ScrivoTextA(void)"), "long ScrivoTextA()");
  EXPECT_EQ(MqlFromSignature("void __cdecl ScrivoSetKeyStringArrayMW(const wchar_t *,struct MT::_MQLSTRW *const ,"
                             "const unsigned __int64)"),
            "void ScrivoSetKeyStringArrayMW(string,string &[],ulong)");
  EXPECT_EQ(MqlFromDeclaration("void", "ScrivoSetKeyIntArray2W", " string key, const int &values[], ulong rows,ulong items"),
            "void ScrivoSetKeyIntArray2W(string,const int &[],ulong,ulong)");
  EXPECT_EQ(MqlFromDeclaration("int", "ScrivoSize", ""), "int ScrivoSize()");
  EXPECT_EQ(MqlFromSignature("unsigned __int64 __cdecl ScrivoGetKeyBoolArray2W(const wchar_t *,bool *,"
                             "const unsigned __int64,const unsigned __int64)"),
            "ulong ScrivoGetKeyBoolArray2W(string,bool &[],ulong,ulong)");
  EXPECT_EQ(MqlFromSignature("unsigned __int64 __cdecl ScrivoGetKeyStringArrayA(const char *,char **,"
                             "const unsigned __int64,const unsigned __int64)"),
            "ulong ScrivoGetKeyStringArrayA(uchar &[],long &[],ulong,ulong)");
  EXPECT_EQ(MqlFromSignature("wchar_t *__cdecl ScrivoGetKeyStringW(const wchar_t *)"),
            "string ScrivoGetKeyStringW(string)");
}

// The DLL users copy: a Release build is stripped at link time (no symbol table, no debug sections).
TEST(ExportTable, ReleaseDllCarriesNoSymbolsOrDebugSections) {
#if SCRIVO_DLL_STRIPPED
  std::ifstream dll(SCRIVO_DLL_PATH, std::ios::binary);
  ASSERT_TRUE(dll.good());
  const std::string bytes((std::istreambuf_iterator<char>(dll)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
  EXPECT_EQ(nt->FileHeader.PointerToSymbolTable, 0u);
  EXPECT_EQ(nt->FileHeader.NumberOfSymbols, 0u);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const std::string name(reinterpret_cast<const char*>(section->Name),
                           strnlen(reinterpret_cast<const char*>(section->Name), IMAGE_SIZEOF_SHORT_NAME));
    EXPECT_NE(name.rfind(".debug", 0), 0u) << name;
    EXPECT_NE(name.rfind('/', 0), 0u) << "a long section name: " << name;
  }
#else
  GTEST_SKIP() << "a build with symbols";
#endif
}

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
