// The export table: the built DLL, loaded from a terminal's Libraries folder, exports exactly the
// listed names, with ordinals in alphabetical order; the rows of the frame carry the listed signature
// texts and report lines.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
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

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
