/*
 * Turns the function list of GlApi.h into null pointers and fills them through the caller's
 * lookup; a flag beside them records whether the latest load was complete.
 */
#include "engine/render/GlApi.h"

namespace engine::render::gl {

#define VK_GL_DEFINE(Name, NAME) PFNGL##NAME##PROC Name = nullptr;
VK_GL_FUNCTIONS(VK_GL_DEFINE)
#undef VK_GL_DEFINE

namespace {
bool loaded = false;
}

// The walk goes on past a failure, so later pointers still resolve; `missing` keeps the first
// failing name and is left untouched on success.
bool Load(ProcLookup lookup, std::string& missing) {
  bool ok = true;
#define VK_GL_RESOLVE(Name, NAME)                                         \
  Name = reinterpret_cast<PFNGL##NAME##PROC>(lookup("gl" #Name));         \
  if (Name == nullptr && ok) {                                            \
    ok = false;                                                           \
    missing = "gl" #Name;                                                 \
  }
  VK_GL_FUNCTIONS(VK_GL_RESOLVE)
#undef VK_GL_RESOLVE
  loaded = ok;
  return ok;
}

bool Loaded() { return loaded; }

}  // namespace engine::render::gl
