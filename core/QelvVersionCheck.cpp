/*
 * Reduces version texts to three integers and orders them by major, minor and patch.
 * PartialVersion isolates one piece and ParsePiece converts it, giving 0 for text it cannot read.
 * The public comparisons all derive from LessThan, so texts that differ only past the third piece
 * or the cut letter count as equal.
 */
#include "core/QelvVersionCheck.h"

#include <cctype>
#include <charconv>
#include <tuple>

namespace core {

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A decimal 32-bit integer with surrounding white space and a leading sign allowed.
int ParsePiece(std::string_view piece) {
  while (!piece.empty() && IsSpace(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && IsSpace(piece.back())) piece.remove_suffix(1);
  // std::from_chars accepts a minus but no plus, so the plus is removed by hand.
  bool plus = !piece.empty() && piece.front() == '+';
  if (plus) piece.remove_prefix(1);
  // One sign at most.
  if (piece.empty() || piece.front() == '+' || (plus && piece.front() == '-')) return 0;
  int value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Overflow sets ec and trailing characters leave end short, so "12x" gives 0 rather than 12.
  if (ec != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

bool Less(const QelvVersionCheck::Version& a, const QelvVersionCheck::Version& b) {
  return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch);
}
}  // namespace

int QelvVersionCheck::PartialVersion(std::string_view version, int index) {
  if (index < 0) return 0;
  size_t cut = version.find_first_of("abfp");
  if (cut != std::string_view::npos) version = version.substr(0, cut);
  for (int i = 0;; ++i) {
    size_t dot = version.find('.');
    // For "2021.3.5f1" the cut leaves "2021.3.5", and index 2 drops two pieces and parses "5".
    // Without a further dot, substr takes the whole rest.
    if (i == index) return ParsePiece(version.substr(0, dot));
    if (dot == std::string_view::npos) return 0;
    version.remove_prefix(dot + 1);
  }
}

QelvVersionCheck::Version QelvVersionCheck::Parse(std::string_view version) {
  return {PartialVersion(version, 0), PartialVersion(version, 1), PartialVersion(version, 2)};
}

bool QelvVersionCheck::LessThan(std::string_view a, std::string_view b) { return Less(Parse(a), Parse(b)); }
bool QelvVersionCheck::LessThanOrEqual(std::string_view a, std::string_view b) { return LessThan(a, b) || !LessThan(b, a); }
bool QelvVersionCheck::GreaterThan(std::string_view a, std::string_view b) { return !LessThanOrEqual(a, b); }
bool QelvVersionCheck::GreaterThanOrEqual(std::string_view a, std::string_view b) { return !LessThan(a, b); }
bool QelvVersionCheck::Equal(std::string_view a, std::string_view b) { return !LessThan(a, b) && !LessThan(b, a); }

}  // namespace core
