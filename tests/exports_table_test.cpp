// The built DLL, loaded from a terminal's Libraries folder, exports exactly the listed names, with
// ordinals in alphabetical order.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo/PeExports.h"
#include "support/Terminal.h"

namespace {

// Every exported function, written out by hand.
const std::vector<std::string> kNames = {
    "ScrivoClearText",       "ScrivoClose",           "ScrivoDelete",       "ScrivoIsKeyA",
    "ScrivoIsKeyW",          "ScrivoIsSectionA",      "ScrivoIsSectionW",   "ScrivoKeysA",
    "ScrivoKeysW",           "ScrivoMake",            "ScrivoOpenA",        "ScrivoOpenW",
    "ScrivoSectionByIndexA", "ScrivoSectionByIndexW", "ScrivoSectionClose", "ScrivoSectionOpenA",
    "ScrivoSectionOpenW",    "ScrivoSectionsA",       "ScrivoSectionsW",    "ScrivoSize",
    "ScrivoTextA",           "ScrivoTextW",
};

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

int main(int argc, char** argv) { return TestSupport::TerminalMain(argc, argv); }
