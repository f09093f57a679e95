/*
 * Checks that the DLL at SCRIVO_DLL_PATH loads and unloads again.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(Dll, Loads) {
  // The empty L"" prefix joins with the narrow string literal from the macro, which makes the
  // whole path a wide string.
  HMODULE m = LoadLibraryW(L"" SCRIVO_DLL_PATH);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(FreeLibrary(m));
}
