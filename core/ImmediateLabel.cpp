/*
 * Keeps one label for the whole process; each draw overwrites it entirely, and before the first
 * draw it is empty.
 */
#include "core/ImmediateLabel.h"

namespace core {

namespace {
DrawnLabel& Last() {
  static DrawnLabel last;
  return last;
}
}  // namespace

void DrawImmediateLabel(LabelRect rect, const std::string& text, int fontSize) { Last() = {rect, text, fontSize}; }

const DrawnLabel& LastImmediateLabel() { return Last(); }

}  // namespace core
