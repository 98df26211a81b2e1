// A short text that many objects share, in one pointer: equal texts are kept once (interned,
// counted), and the empty text is a null pointer. Objects' names and tags are these, so
// thousands of objects named alike cost one string. Used from the main thread only, like the
// objects that hold it. The table of texts is the process's: equal texts stay one across runs.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace engine {

class SharedName {
 public:
  SharedName() = default;
  SharedName(std::string_view text) { Assign(text); }  // NOLINT: a name is written like a string
  SharedName(const std::string& text) { Assign(text); }  // NOLINT
  SharedName(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }  // NOLINT
  SharedName(const SharedName& o) : node_(o.node_) { Retain(); }
  SharedName(SharedName&& o) noexcept : node_(o.node_) { o.node_ = nullptr; }
  SharedName& operator=(const SharedName& o) {
    if (node_ != o.node_) {
      Release();
      node_ = o.node_;
      Retain();
    }
    return *this;
  }
  SharedName& operator=(SharedName&& o) noexcept {
    if (this != &o) {
      Release();
      node_ = o.node_;
      o.node_ = nullptr;
    }
    return *this;
  }
  SharedName& operator=(std::string_view text) {
    Release();
    Assign(text);
    return *this;
  }
  SharedName& operator=(const std::string& text) { return *this = std::string_view(text); }
  SharedName& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  ~SharedName() { Release(); }

  const std::string& str() const;
  operator const std::string&() const { return str(); }  // NOLINT: reads like the string it is
  operator std::string_view() const { return str(); }    // NOLINT
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return node_ == nullptr; }
  size_t size() const { return str().size(); }

  friend bool operator==(const SharedName& a, const SharedName& b) { return a.node_ == b.node_; }
  friend bool operator==(const SharedName& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const SharedName& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const SharedName& a, const char* b) { return a.str() == std::string_view(b ? b : ""); }
  friend std::string operator+(const SharedName& a, std::string_view b) { return a.str() + std::string(b); }
  friend std::string operator+(std::string_view a, const SharedName& b) { return std::string(a) + b.str(); }
  friend std::string operator+(const SharedName& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const SharedName& b) { return a + b.str(); }
  friend std::string operator+(const SharedName& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const SharedName& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& os, const SharedName& n) { return os << n.str(); }

  // Distinct texts held right now (for tests and counters).
  static size_t InternedCount();

  struct Node;  // one distinct text and its count of holders

 private:
  void Assign(std::string_view text);
  void Retain();
  void Release();
  Node* node_ = nullptr;
};

}  // namespace engine
