#pragma once
// The engine's key lookup done literally, for the tests to compare with: the text is cut into its
// lines, comments are skipped, a line holding the opening tag is a header line named by what lies
// between its tags, and the key's line is the first of its region that begins with the key and "=".
#include <string>

#include "utils/Utils.Scrivo.h"

namespace TestSupport {

// What Utils::Tavrin::GetLineCoord answers for `key` with `section` current, on the text `t` with
// the tag list `tags` and the pair `variant` in use ((u64)-1: none).
Utils::Tavrin::_COORDLINES LiteralCoord(const std::wstring& t, const std::wstring& tags, unsigned long long variant,
                                        const std::wstring& section, const std::wstring& key);

}  // namespace TestSupport
