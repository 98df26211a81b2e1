// Loads a resource in the background on the routine runner and calls back with a copy, or with
// null when it is missing or not of type T: an object template (its root's type is checked before
// anything is made, so a mismatch leaves no stray object behind) or a texture.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "core/QelvRoutineRunner.h"
#include "engine/Resources.h"
#include "engine/Log.h"
#include "engine/Templates.h"

namespace core {

template <typename T>
class QelvAsyncLoader {
 public:
  using Callback = std::function<void(T*)>;

  static engine::RoutineHandle LoadResourceAsync(const std::string& path, Callback callback) {
    QelvRoutineRunner* runner = QelvRoutineRunner::Instance();
    return runner ? runner->StartRoutine(LoadResourceRoutine(path, std::move(callback))) : engine::RoutineHandle();
  }

  // The same load as a routine, not yet started.
  static engine::Routine LoadResourceRoutine(std::string path, Callback callback) {
    // The load completes on a later frame, as a background load does.
    co_await engine::NextFrame();
    if (!engine::Templates::Has(path)) {
      engine::Log::Warning("Resource not found at path: " + path);
      if (callback) callback(nullptr);
      co_return;
    }
    T* result = nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      result = engine::Templates::Instantiate(path);
    } else {
      if (engine::Templates::RootHas<T>(path)) {
        engine::GameObject* copy = engine::Templates::Instantiate(path);
        result = copy ? copy->GetComponent<T>() : nullptr;
        // A template that declared T but did not add it leaves nothing behind either.
        if (copy && !result) engine::DestroyImmediate(copy);
      }
    }
    if (callback) callback(result);
  }

  using TextureCallback = std::function<void(std::shared_ptr<T>)>;

  static engine::RoutineHandle LoadTexture(const std::string& path, TextureCallback callback) {
    QelvRoutineRunner* runner = QelvRoutineRunner::Instance();
    return runner ? runner->StartRoutine(LoadTextureRoutine(path, std::move(callback))) : engine::RoutineHandle();
  }

  // The same load as a routine, not yet started.
  static engine::Routine LoadTextureRoutine(std::string path, TextureCallback callback) {
    const engine::Loading<engine::LoadResult<engine::TextureData>> loading = engine::Resources::LoadTextureAsync(path);
    // Polled here rather than through a capturing predicate: GCC 12 destroys a lambda temporary
    // inside an await expression twice.
    do {
      co_await engine::NextFrame();
    } while (!loading.IsDone());
    const engine::LoadResult<engine::TextureData>* result = loading.TryGet();
    std::shared_ptr<T> copy;
    if (!result || result->status == engine::ResourceStatus::NotFound) {
      engine::Log::Warning("Resource not found at path: " + path);
    } else if (!result->Ok()) {
      engine::Log::Error(result->error);
    } else if constexpr (std::is_same_v<T, engine::TextureData>) {
      copy = std::make_shared<T>(result->value);
    }
    if (callback) callback(copy);
  }
};

}  // namespace core
