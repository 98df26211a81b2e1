#include "engine/SharedName.h"

#include <memory>
#include <unordered_map>

namespace engine {

struct SharedName::Node {
  std::string text;
  std::uint32_t uses = 0;
};

namespace {
// Keyed by a view into the node's own text, which lives as long as the entry.
std::unordered_map<std::string_view, std::unique_ptr<SharedName::Node>>& Table() {
  static auto* table = new std::unordered_map<std::string_view, std::unique_ptr<SharedName::Node>>();
  return *table;  // never destroyed: names may be released by objects torn down at exit
}
}  // namespace

const std::string& SharedName::str() const {
  static const std::string empty;
  return node_ ? node_->text : empty;
}

void SharedName::Assign(std::string_view text) {
  node_ = nullptr;
  if (text.empty()) return;
  auto& table = Table();
  auto it = table.find(text);
  if (it == table.end()) {
    auto node = std::make_unique<Node>();
    node->text = std::string(text);
    std::string_view key = node->text;
    it = table.emplace(key, std::move(node)).first;
  }
  node_ = it->second.get();
  ++node_->uses;
}

void SharedName::Retain() {
  if (node_) ++node_->uses;
}

void SharedName::Release() {
  if (!node_) return;
  if (--node_->uses == 0) {
    auto& table = Table();
    table.erase(table.find(std::string_view(node_->text)));
  }
  node_ = nullptr;
}

size_t SharedName::InternedCount() { return Table().size(); }

}  // namespace engine
