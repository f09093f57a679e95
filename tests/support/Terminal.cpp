#include "support/Terminal.h"

#include <gtest/gtest.h>

namespace TestSupport {

int TerminalMain(int argc, char** argv) {
  if (!RunsAsTerminal()) return RunInTerminalFolder();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

HMODULE Library::Handle() {
  static const HMODULE module = LoadLibraryW(LibraryPath().c_str());
  return module;
}

FARPROC Library::Address(const char* name) {
  const HMODULE module = Handle();
  if (!module) {
    ADD_FAILURE() << "the library did not load";
    return nullptr;
  }
  const FARPROC address = GetProcAddress(module, name);
  if (!address) ADD_FAILURE() << "no export " << name;
  return address;
}

}  // namespace TestSupport
