// Injectable UTC time and random draws: the program uses the system clock (optionally shifted
// by --clock-offset) and a seeded generator; tests install a manual clock and scripted draws.
// The current clock and random source are the process's, replaced for a scope (ScopedClock).
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>

namespace engine {

using UtcTime = std::chrono::system_clock::time_point;

class IClock {
 public:
  virtual ~IClock() = default;
  virtual UtcTime UtcNow() const = 0;
};

// The system's UTC time shifted by a fixed offset, so days-later behaviour can be tried at once.
class SystemClock : public IClock {
 public:
  explicit SystemClock(std::chrono::seconds offset = std::chrono::seconds(0)) : offset_(offset) {}
  UtcTime UtcNow() const override { return std::chrono::system_clock::now() + offset_; }
  std::chrono::seconds Offset() const { return offset_; }

 private:
  std::chrono::seconds offset_;
};

// A clock that moves only when told to. Thread-safe.
class ManualClock : public IClock {
 public:
  explicit ManualClock(UtcTime start = UtcTime(std::chrono::seconds(1'700'000'000))) : now_(start) {}
  UtcTime UtcNow() const override;
  void Set(UtcTime now);
  void Advance(std::chrono::system_clock::duration by);

 private:
  mutable std::mutex mutex_;
  UtcTime now_;
};

class Clock {
 public:
  // The process's clock; a SystemClock without offset until one is installed.
  static std::shared_ptr<IClock> Current();
  // Installs clock (null: the plain system clock) and returns the previous one.
  static std::shared_ptr<IClock> SetCurrent(std::shared_ptr<IClock> clock);
  static UtcTime UtcNow() { return Current()->UtcNow(); }
};

class IRandom {
 public:
  virtual ~IRandom() = default;
  virtual int Range(int min, int max) = 0;          // [min, max); min when max <= min
  virtual float Range(float min, float max) = 0;    // [min, max], both included
  virtual float Value() = 0;                        // [0, 1], both included
};

// A std::mt19937 draw source; seeded from the system unless a seed is given. Thread-safe.
class DefaultRandom : public IRandom {
 public:
  DefaultRandom();
  explicit DefaultRandom(std::uint32_t seed) : engine_(seed) {}
  int Range(int min, int max) override;
  float Range(float min, float max) override;
  float Value() override;

 private:
  double Unit();  // [0, 1]
  std::mutex mutex_;
  std::mt19937 engine_;
};

// Returns queued draws in order, for tests. A queued value outside the asked range is clamped
// into it; an empty queue yields the range's minimum (0 for Value). Thread-safe.
class ScriptedRandom : public IRandom {
 public:
  void QueueInt(int value);
  void QueueFloat(float value);  // serves both Range(float, float) and Value()
  int Range(int min, int max) override;
  float Range(float min, float max) override;
  float Value() override;
  int Draws() const;  // how many draws were made
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<int> ints_;
  std::deque<float> floats_;
  int draws_ = 0;
};

class Random {
 public:
  static std::shared_ptr<IRandom> Current();
  static std::shared_ptr<IRandom> SetCurrent(std::shared_ptr<IRandom> random);  // null: a fresh default
  static int Range(int min, int max) { return Current()->Range(min, max); }
  static float Range(float min, float max) { return Current()->Range(min, max); }
  static float Value() { return Current()->Value(); }
};

// Installs a clock or random source for a scope and restores the previous one.
template <typename Service, typename Interface>
class ScopedService {
 public:
  explicit ScopedService(std::shared_ptr<Interface> next) : previous_(Service::SetCurrent(std::move(next))) {}
  ~ScopedService() { Service::SetCurrent(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  std::shared_ptr<Interface> previous_;
};
using ScopedClock = ScopedService<Clock, IClock>;
using ScopedRandom = ScopedService<Random, IRandom>;

}  // namespace engine
