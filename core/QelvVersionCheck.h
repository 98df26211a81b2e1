// Compares dot-separated version texts such as "2021.3.5f1" (cut at the first 'a', 'b', 'f' or 'p').
#pragma once
#include <string_view>

namespace core {

class QelvVersionCheck {
 public:
  struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool operator==(const Version&) const = default;
  };

  static bool LessThan(std::string_view a, std::string_view b);
  static bool LessThanOrEqual(std::string_view a, std::string_view b);
  static bool GreaterThan(std::string_view a, std::string_view b);
  static bool GreaterThanOrEqual(std::string_view a, std::string_view b);
  static bool Equal(std::string_view a, std::string_view b);

  static Version Parse(std::string_view version);
  static int MajorVersion(std::string_view version) { return PartialVersion(version, 0); }
  static int MinorVersion(std::string_view version) { return PartialVersion(version, 1); }
  static int PatchVersion(std::string_view version) { return PartialVersion(version, 2); }
  // The numeric piece at index; 0 when there is none, it does not parse, or index is negative.
  static int PartialVersion(std::string_view version, int index);
};

}  // namespace core
