#include "game/level/VoxelDestruction.h"

#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace game {

using engine::Vec3;

namespace {

constexpr float kPushRotateSpeed = 20.0f;  // degrees per second toward the target rotation
constexpr float kPushMinForce = 0.01f;
constexpr float kBreakForceShare = 0.95f;
constexpr float kBounceLift = 0.05f;
constexpr int kMaxRebounds = 3;
constexpr int kMediumBurstMin = 21;

float CheckedWinFraction(float f) {
  if (f > 0 && f < 1) return f;
  float used = std::isnan(f) ? 0.9f : (f <= 0 ? 0.01f : 0.99f);
  engine::Log::Error(fmt::format("destruction: win fraction {} is outside (0, 1); using {}", f, used));
  return used;
}

}  // namespace

void VoxelDestruction::Load(std::vector<Vec3> positions, std::vector<float> health, DependencyGraph dependencies,
                            DestructionSettings settings) {
  const size_t n = positions.size();
  if (health.size() != n) health.resize(n, 1.0f);
  if (dependencies.VoxelCount() != n) {
    if (n) engine::Log::Error(fmt::format("destruction: dependencies for {} voxels, the model has {}; none used",
                                          dependencies.VoxelCount(), n));
    dependencies.first.assign(n + 1, 0);
    dependencies.dependents.clear();
  }
  settings.scene.percentToWin = CheckedWinFraction(settings.scene.percentToWin);
  settings_ = settings;
  dependencies_ = std::move(dependencies);
  position_ = std::move(positions);
  health_ = std::move(health);
  euler_.assign(n, Vec3{});
  targetRotate_.assign(n, Vec3{});
  currentHealth_ = health_;
  impulse_.assign(n, settings_.scene.impulse);
  lifetime_.assign(n, settings_.scene.lifetime);
  flags_.assign(n, 0);
  rebounds_.assign(n, 0);
  flyingSlot_.assign(n, kNotFlying);
  addForce_.assign(n, Vec3{});
  time_.assign(n, 0.0f);
  flying_.clear();
  queueNewCoins_.clear();
  spawnCoinCounter_ = destroyEffectCounter_ = explosionEffectCounter_ = 0;
  totalCountDestroy_ = amountPerHit_ = 0;
  cooldownReset_ = 0;
  fullDestroy_ = coinsStopped_ = false;
}

void VoxelDestruction::Load(const VoxelModel& model) {
  std::vector<Vec3> positions(model.Count());
  std::vector<float> health(model.Count());
  for (size_t i = 0; i < model.Count(); ++i) {
    positions[i] = model.WorldPosition(i);
    health[i] = model.voxels[i].health;
  }
  Load(std::move(positions), std::move(health), model.dependencies, {model.scene, model.voxelSize});
}

void VoxelDestruction::Setup() {
  if (position_.empty()) engine::Log::Error("voxels count - 0 !!!");
  const float lifetime = settings_.scene.lifetime, impulse = settings_.scene.impulse;
  for (size_t v = 0; v < position_.size(); ++v) {
    // The upper bounds add 1.1 rather than multiply.
    lifetime_[v] = engine::Random::Range(lifetime * 0.9f, lifetime + 1.1f);
    impulse_[v] = engine::Random::Range(impulse * 0.9f, impulse + 1.1f);
    currentHealth_[v] = health_[v];
    float x = engine::Random::Range(50.0f, 360.0f);
    float y = engine::Random::Range(50.0f, 360.0f);
    float z = engine::Random::Range(50.0f, 360.0f);
    targetRotate_[v] = {x, y, z};
  }
}

std::optional<VoxelDestruction::Touch> VoxelDestruction::TakeHit(VoxelIndex v, Vec3 projectilePosition, float power) {
  if (v >= Count() || Destroyed(v)) return std::nullopt;
  const float full = health_[v];
  currentHealth_[v] = engine::math::Clamp(currentHealth_[v] - power, 0.0f, full);
  Touch t;
  t.remaining = full > 0 ? engine::math::Clamp01(currentHealth_[v] / full) : 0.0f;
  t.awayFromVoxel = projectilePosition - position_[v];
  return t;
}

template <typename Enter>
void VoxelDestruction::WalkDependents(VoxelIndex v, float strength, float share, std::vector<WalkFrame>& spare,
                                      Enter enter) {
  // Depth first, dependents in list order, each checked for destruction when its turn comes:
  // the order of the recursive description, without its stack depth. A walk started from
  // inside another (an event handler) finds the spare stack taken and uses its own.
  std::vector<WalkFrame> stack = std::move(spare);
  stack.clear();
  stack.push_back({v, strength, dependencies_.first[v]});
  while (!stack.empty()) {
    WalkFrame& top = stack.back();
    if (top.next == dependencies_.first[top.voxel + 1]) {
      stack.pop_back();
      continue;
    }
    const VoxelIndex d = dependencies_.dependents[top.next++];
    const VoxelIndex parent = top.voxel;
    const float s = top.strength * share;
    if (Destroyed(d)) continue;
    if (enter(d, parent, s)) stack.push_back({d, s, dependencies_.first[d]});  // `top` may be gone now
  }
  spare = std::move(stack);
}

void VoxelDestruction::Push(VoxelIndex v, Vec3 direction, float power, float dt) {
  if (v >= Count()) return;
  // One step of the push; true when its dependents are to be pushed in turn, at half power.
  auto enter = [&](VoxelIndex u, VoxelIndex, float p) {
    float force = engine::math::Clamp(p / 20.0f, 0.0f, 1.0f);
    if (currentHealth_[u] == 0) {
      Destruct(u, direction, force);
      return false;
    }
    if (force < kPushMinForce) return false;
    position_[u] += direction * force;
    euler_[u] = Vec3::MoveTowards(euler_[u], targetRotate_[u], kPushRotateSpeed * dt);
    if (view_) view_->VoxelPosed(u);
    return true;
  };
  if (enter(v, v, power)) WalkDependents(v, power, 0.5f, pushStack_, enter);
}

void VoxelDestruction::Destruct(VoxelIndex v, Vec3 direction, float force) {
  if (v >= Count()) return;
  // One draw source for the whole walk, rather than a look-up per broken voxel.
  const std::shared_ptr<engine::IRandom> random = engine::Random::Current();
  auto enter = [&](VoxelIndex u, Vec3 dir, float f) {
    flags_[u] |= kDestroyed;
    if (view_) view_->VoxelBroken(u);
    Vec3 d{dir.x, engine::math::Clamp(dir.y, 0.4f, 1.0f), dir.z};
    d = engine::Quat::AngleAxis(random->Range(-40.0f, 40.0f), Vec3::Up()) * d;
    addForce_[u] = d * impulse_[u] * f;
    ExplosionStone(u);
    return true;
  };
  enter(v, direction, force);
  // Each dependent breaks along the way from the voxel it rests on, with 95 % of its force.
  WalkDependents(v, force, kBreakForceShare, breakStack_, [&](VoxelIndex u, VoxelIndex parent, float f) {
    return enter(u, (position_[u] - position_[parent]).Normalized(), f);
  });
}

void VoxelDestruction::ExplosionStone(VoxelIndex v) {
  // After the win a broken voxel stays where it is: no flight, no count, no coin.
  if (fullDestroy_) return;
  AddTo(v);
  ++amountPerHit_;
  cooldownReset_ = settings_.scene.cooldownResetHit;
  if (++spawnCoinCounter_ == 3) {
    spawnCoinCounter_ = 0;
    if (!coinsStopped_) queueNewCoins_.push_back(position_[v]);
  }
  ++totalCountDestroy_;
  const float fraction =
      position_.empty() ? 0.0f
                        : engine::math::Clamp01(static_cast<float>(totalCountDestroy_) / static_cast<float>(Count()));
  const float winShare = settings_.scene.percentToWin;
  OnProgressDestroyObjectEvent.Raise(fraction / winShare);
  if (fraction > winShare) {
    fullDestroy_ = true;
    queueNewCoins_.clear();
    OnFullDestroyModelEvent.Raise();
  }
  if (++explosionEffectCounter_ == 10) {
    explosionEffectCounter_ = 0;
    if (view_) view_->ExplosionEffect(position_[v]);
  }
}

void VoxelDestruction::AddTo(VoxelIndex v) {
  if (flyingSlot_[v] != kNotFlying) return;
  flyingSlot_[v] = static_cast<std::uint32_t>(flying_.size());
  flying_.push_back(v);
  time_[v] = 0;
}

void VoxelDestruction::RemoveFrom(VoxelIndex v) {
  std::uint32_t slot = flyingSlot_[v];
  if (slot == kNotFlying) return;
  VoxelIndex last = flying_.back();
  flying_[slot] = last;
  flyingSlot_[last] = slot;
  flying_.pop_back();
  flyingSlot_[v] = kNotFlying;
}

// Inlined into the frame's loop over the debris.
[[gnu::always_inline]] inline bool VoxelDestruction::Tick(VoxelIndex v, float dt) {
  time_[v] += dt;
  Vec3& p = position_[v];
  bool moved = false;
  // The current flight velocity. Only a bounce reads it, in the same step, and resting debris
  // (the only kind that skips this) has no bounces left, so it is not kept between frames.
  Vec3 step;
  if (!(flags_[v] & kFall)) {
    step = addForce_[v] - settings_.scene.gravity * time_[v];
    p += step * dt;
    euler_[v] = Vec3::LerpUnclamped(euler_[v], targetRotate_[v], std::min(dt, 1.0f));
    moved = true;
  }
  const float scale = settings_.scaleVoxel;
  if (p.y >= scale) return moved;
  const bool onPodium = p.Length() < kPodiumRadius;
  if (rebounds_[v] < kMaxRebounds && onPodium) {
    p.y = scale + kBounceLift;
    time_[v] = 0;
    step.y = -(step.y * settings_.scene.rebound);
    addForce_[v] = step;
    ++rebounds_[v];
    return true;
  }
  if (!(flags_[v] & kFall) && onPodium) flags_[v] |= kFall;
  if (time_[v] > lifetime_[v]) {
    // Its last pose goes with the notice that it is finished.
    flags_[v] |= kFinished;
    if (view_) view_->VoxelFinished(v);
    DestroyVoxel(v);
    return false;
  }
  return moved;
}

void VoxelDestruction::TickVoxel(VoxelIndex v, float dt) {
  if (v < Count() && Flying(v) && Tick(v, dt) && view_) view_->VoxelPosed(v);
}

void VoxelDestruction::DestroyVoxel(VoxelIndex v) {
  if (++destroyEffectCounter_ == 2) {
    destroyEffectCounter_ = 0;
    if (view_) view_->DebrisEffect(position_[v]);
  }
  RemoveFrom(v);
}

void VoxelDestruction::StopCoins() {
  coinsStopped_ = true;
  queueNewCoins_.clear();
}

void VoxelDestruction::Update(float dt) {
  // The poses go out in groups, while the voxels just moved are still in the cache: one notice
  // per group rather than per voxel.
  constexpr size_t kFlownGroup = 64;
  flown_.clear();
  auto flown = [&](VoxelIndex v) {
    flown_.push_back(v);
    if (flown_.size() == kFlownGroup) {
      if (view_) view_->VoxelsFlown(flown_);
      flown_.clear();
    }
  };
  if (flying_.size() * 8 > Count()) {
    // Much of the model in the air: visit it in voxel order, which is also the order of the
    // drawn instances, so the renderer's updates arrive in order. A voxel leaving the set
    // during its own tick is simply not flying any more.
    for (VoxelIndex v = 0; v < Count(); ++v)
      if (flyingSlot_[v] != kNotFlying && Tick(v, dt)) flown(v);
  } else {
    // A voxel may leave the set during its own tick, so a copy is walked.
    tickCopy_.assign(flying_.begin(), flying_.end());
    for (VoxelIndex v : tickCopy_)
      if (flyingSlot_[v] != kNotFlying && Tick(v, dt)) flown(v);
  }
  if (view_ && !flown_.empty()) view_->VoxelsFlown(flown_);

  for (int k = 0; k < kCoinsPerFrame && !queueNewCoins_.empty(); ++k) {
    Vec3 at = queueNewCoins_.front();
    queueNewCoins_.pop_front();
    if (view_) view_->SpawnCoin(at);
  }

  cooldownReset_ -= dt;
  if (cooldownReset_ < 0 && amountPerHit_ > 0) {
    // The burst has ended.
    if (amountPerHit_ >= kMediumBurstMin && amountPerHit_ <= settings_.scene.amountVoxelsForFeedbacks - 1 && view_)
      view_->MediumHit();
    amountPerHit_ = 0;
  } else if (amountPerHit_ > settings_.scene.amountVoxelsForFeedbacks) {
    if (view_) view_->BigHit();
    amountPerHit_ = 0;
  }
}

size_t VoxelDestruction::HotBytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return bytes(position_) + bytes(euler_) + bytes(targetRotate_) + bytes(health_) + bytes(currentHealth_) +
         bytes(impulse_) + bytes(lifetime_) + bytes(flags_) + bytes(rebounds_) + bytes(flyingSlot_) +
         bytes(addForce_) + bytes(time_) + bytes(dependencies_.first) +
         bytes(dependencies_.dependents) + bytes(flying_) + bytes(tickCopy_) + bytes(flown_);
}

}  // namespace game
