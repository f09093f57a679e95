/*
 * Builds the heading of range-check reports from Error's composed report, and writes signed or
 * unsigned numbers as decimal text.
 */
#include "utils/Utils.Checking.h"

namespace Utils {
namespace Checking {

std::wstring Heading(const std::wstring& place) { return Error::ReportW<bool>(place, L"\r\n", false) + L"В методе"; }

std::wstring Decimal(unsigned long long value) { return std::to_wstring(value); }

std::wstring Decimal(long long value) { return std::to_wstring(value); }

}  // namespace Checking
}  // namespace Utils
