// The namespace-qualified name of a type ("core::QelvRoutineRunner"), as singletons name their objects.
#pragma once
#include <string>
#include <typeinfo>

namespace core {

std::string DemangledName(const std::type_info& type);

template <typename T>
const std::string& FullTypeName() {
  static const std::string name = DemangledName(typeid(T));
  return name;
}

}  // namespace core
