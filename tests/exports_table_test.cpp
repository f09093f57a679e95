// The built DLL, loaded from a terminal's Libraries folder, exports exactly the listed names, with
// ordinals in alphabetical order; the rows of the frame carry the listed signature texts and lines.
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

// The exports listed with their signature text and report line. Taking each address checks that
// Scrivo.h declares it and links its row into this program.
struct Listed {
  std::string name;
  const void* address;
  std::string signature;
  int line;
};

#define SCRIVO_ROW(NAME, SIGNATURE, LINE) {#NAME, reinterpret_cast<const void*>(&NAME), SIGNATURE, LINE},
const std::vector<Listed> kListed = {
#include "export_rows_readers.inc"
};
#undef SCRIVO_ROW

// The document exports, written out by hand.
const std::vector<std::string> kDocument = {
    "ScrivoClearText",       "ScrivoClose",           "ScrivoDelete",       "ScrivoIsKeyA",
    "ScrivoIsKeyW",          "ScrivoIsSectionA",      "ScrivoIsSectionW",   "ScrivoKeysA",
    "ScrivoKeysW",           "ScrivoMake",            "ScrivoOpenA",        "ScrivoOpenW",
    "ScrivoSectionByIndexA", "ScrivoSectionByIndexW", "ScrivoSectionClose", "ScrivoSectionOpenA",
    "ScrivoSectionOpenW",    "ScrivoSectionsA",       "ScrivoSectionsW",    "ScrivoSize",
    "ScrivoTextA",           "ScrivoTextW",
};

// Every exported function.
std::vector<std::string> AllNames() {
  std::vector<std::string> names = kDocument;
  for (const Listed& e : kListed) names.push_back(e.name);
  return names;
}

const std::vector<std::string> kNames = AllNames();

// The (ordinal, name) pairs the list implies: ordinals 1.. in the names' byte order.
std::vector<std::pair<unsigned, std::string>> Expected() {
  std::vector<std::string> sorted = kNames;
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
  EXPECT_EQ(PeExports::FunctionCount(module), kNames.size()) << "no export without a name";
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
  for (const Listed& e : kListed) {
    ASSERT_TRUE(rows.count(e.name)) << e.name << " has no row";
    EXPECT_EQ(rows[e.name]->sSignature, e.signature) << e.name;
    EXPECT_EQ(rows[e.name]->nLine, e.line) << e.name;
  }
  EXPECT_EQ(kListed.size(), 102u);
}

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
