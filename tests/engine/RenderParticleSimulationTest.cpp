/*
 * Steps ParticleSimulation by hand with fixed seeds to check emission, the stop notice, motion and
 * limits, then checks how BuildParticleQuads turns particles into camera-facing quads. Settings go
 * in before Play, since a burst at time 0 is emitted inside that call; Simulate then advances ages
 * and positions. The quad tests hand the simulation and a CameraView to the builder and read
 * vertices, indices and batches back from a StreamGeometry, so no renderer is involved.
 */
#include <gtest/gtest.h>

#include "engine/render/FramePlan.h"
#include "engine/render/ParticleSimulation.h"

namespace engine::render {
namespace {

// One burst at time 0 in a run of 0.5 s, so a single Simulate step longer than that ends emission.
// The result replaces the whole settings object, which is why tests set further fields only after
// assigning it.
ParticleSettings Burst(int count, float lifetime) {
  ParticleSettings s;
  s.duration = 0.5f;
  s.bursts = {{0, static_cast<float>(count)}};
  s.startLifetime = lifetime;
  return s;
}

TEST(RenderParticles, BurstAppearsOnPlayAndStopNoticeFollowsTheLastParticle) {
  ParticleSimulation ps(42);
  ps.settings = Burst(30, 1.0f);
  int stopped = 0;
  ps.OnStopped.Add([&] { ++stopped; });
  ps.Play();
  EXPECT_EQ(ps.ParticleCount(), 30u) << "a burst at time 0 is out in the frame it was played";
  ps.Simulate(0.6f);  // the duration ends: no more emission, particles still live
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_TRUE(ps.IsAlive());
  EXPECT_EQ(stopped, 0);
  // The age is now 0.6 + 0.3 = 0.9, under the lifetime of 1, so the full burst must survive
  // although emission ended at 0.5.
  ps.Simulate(0.3f);
  EXPECT_EQ(ps.ParticleCount(), 30u);
  ps.Simulate(0.2f);  // age 1.1 > lifetime 1
  EXPECT_EQ(ps.ParticleCount(), 0u);
  EXPECT_EQ(stopped, 1);
  ps.Simulate(1.0f);
  EXPECT_EQ(stopped, 1) << "the notice comes once";

  ps.Play();  // each play is a new run with its own notice
  // With true the notice comes at once, without another Simulate, though the new burst has just
  // been emitted. A plain Stop() leaves the particles alive and the notice pending, as the looping
  // test shows.
  ps.Stop(true);
  EXPECT_EQ(stopped, 2);
}

TEST(RenderParticles, LoopingKeepsEmittingUntilStopped) {
  ParticleSimulation ps(7);
  ps.settings.looping = true;
  ps.settings.duration = 1;
  ps.settings.rate = 10;
  ps.settings.bursts = {{0.5f, 5}};
  // Far longer than the 3 simulated seconds, so no particle dies and the count equals the total
  // emitted.
  ps.settings.startLifetime = 100;
  int stopped = 0;
  ps.OnStopped.Add([&] { ++stopped; });
  ps.Play();
  for (int i = 0; i < 300; ++i) ps.Simulate(0.01f);  // three cycles
  EXPECT_TRUE(ps.IsPlaying());
  // Each cycle adds 10 from the rate and 5 from the burst at 0.5 s, 45 in three cycles. The
  // tolerance of 1 allows for 300 float steps of 0.01 not summing to exactly 3 s.
  EXPECT_NEAR(static_cast<double>(ps.ParticleCount()), 3 * (10 + 5), 1.0);
  ps.Stop();
  size_t left = ps.ParticleCount();
  ps.Simulate(0.5f);
  EXPECT_EQ(ps.ParticleCount(), left) << "stopping ends emission, not the particles";
  EXPECT_EQ(stopped, 0);
}

TEST(RenderParticles, MotionColourAndSizeOverLife) {
  ParticleSimulation ps(42);
  ps.settings = Burst(1, 2.0f);
  ps.settings.shape = EmitShape::Cone;
  // No spread, so the whole start speed goes along the emitter's forward axis and z is simply 4 *
  // 1.
  ps.settings.coneAngle = 0;
  ps.settings.startSpeed = 4;
  ps.settings.startSize = 2;
  ps.settings.gravityModifier = 1;
  ps.settings.startColor = Color{1, 0.5f, 0, 1};
  ps.settings.colorOverLifetime = Gradient::Linear(Color::White(), Color{1, 1, 1, 0});
  ps.settings.sizeOverLifetime = Curve::Linear(1, 0);
  ps.SetEmitterTransform(Mat4::TRS({0, 10, 0}, Quat::Identity(), Vec3::One()));
  ps.Play();
  // One step reaches half of the 2 s life: alpha is 0.5 and size 2 * 0.5 = 1. Splitting the step
  // would change y, because velocity becomes -9.81 first and the whole of it moves the particle,
  // to 0.19 and not the 5.095 of an exact fall.
  ps.Simulate(1.0f);
  ASSERT_EQ(ps.ParticleCount(), 1u);
  const Particle& p = ps.Particles()[0];
  EXPECT_NEAR(p.position.z, 4.0f, 1e-3f);          // along the emitter's forward
  EXPECT_NEAR(p.position.y, 10.0f - 9.81f, 1e-3f);  // semi-implicit step of one second
  Color c = ps.ColorOf(p);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_NEAR(c.a, 0.5f, 1e-5f);
  EXPECT_NEAR(ps.SizeOf(p), 1.0f, 1e-5f);
}

TEST(RenderParticles, CapAndRangesHold) {
  ParticleSimulation ps(42);
  ps.settings = Burst(500, 1.0f);
  ps.settings.maxParticles = 100;
  ps.settings.startSpeed = {1, 3};
  ps.Play();
  EXPECT_EQ(ps.ParticleCount(), 100u);
  // Nothing has been simulated yet, so each velocity is still the start velocity and its length is
  // the speed drawn from the range.
  for (const Particle& p : ps.Particles()) {
    float speed = p.velocity.Length();
    EXPECT_GE(speed, 1.0f - 1e-4f);
    EXPECT_LE(speed, 3.0f + 1e-4f);
  }
}

TEST(RenderParticles, SameSeedSameParticles) {
  ParticleSimulation a(42);
  a.settings = Burst(20, 1);
  ParticleSimulation b(42);
  b.settings = Burst(20, 1);
  a.Play();
  b.Play();
  // Exact equality is intended. Since a plays before b, random state shared between the two would
  // show up here.
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity);
}

TEST(RenderParticles, QuadsFaceTheCamera) {
  ParticleSimulation ps(42);
  ps.settings = Burst(3, 1);
  ps.settings.startSize = 1;
  ps.settings.startSpeed = 0;
  ps.Play();
  CameraView cam = CameraView::LookingAt({0, 0, -5}, {0, 0, 0});
  StreamGeometry g;
  BuildParticleQuads(ps, nullptr, cam, g);
  ASSERT_EQ(g.Vertices().size(), 12u);
  ASSERT_EQ(g.Batches().size(), 1u);
  EXPECT_EQ(g.Batches()[0].blend, BlendMode::Additive);
  Vec3 forward = cam.rotation * Vec3::Forward();
  for (int q = 0; q < 3; ++q) {
    Vec3 a = g.Vertices()[static_cast<size_t>(q * 4)].position, b = g.Vertices()[static_cast<size_t>(q * 4 + 1)].position,
         c = g.Vertices()[static_cast<size_t>(q * 4 + 2)].position;
    // The absolute value accepts a normal pointing towards the camera or away from it, so winding
    // is left open.
    Vec3 n = Vec3::Cross(b - a, c - a).Normalized();
    EXPECT_NEAR(std::fabs(Vec3::Dot(n, forward)), 1.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Distance(a, b), 1.0f, 1e-4f);
  }
}

TEST(RenderParticles, QuadsSkipSizelessParticlesAndFollowSpinAndCurves) {
  struct Case {
    const char* name;
    MinMax size, rotation;
    bool curves;
    size_t quads;
  };
  const Case cases[] = {
      {"plain", 1, 0, false, 4},
      {"sizeless particles draw nothing", 0, 0, false, 0},
      {"spun", 1, 30, false, 4},
      {"size and colour over the life", 1, 0, true, 4},
  };
  for (const Case& c : cases) {
    ParticleSimulation ps(7);
    ps.settings = Burst(4, 1);
    ps.settings.startSize = c.size;
    ps.settings.startRotation = c.rotation;
    if (c.curves) {
      ps.settings.sizeOverLifetime = Curve{{0.0f, 1.0f}, {1.0f, 0.0f}};
      ps.settings.colorOverLifetime = Gradient{{0.0f, Color::White()}, {1.0f, Color{1, 0, 0, 0}}};
    }
    ps.Play();
    ps.Simulate(0.25f);
    CameraView cam = CameraView::LookingAt({0, 0, -5}, {0, 0, 0});
    StreamGeometry g;
    g.AddQuad({}, {}, {}, {});  // something already there, in another run
    g.SetState(StreamBatch{});
    BuildParticleQuads(ps, nullptr, cam, g);
    ASSERT_EQ(g.Vertices().size(), 4 + c.quads * 4) << c.name;
    ASSERT_EQ(g.Indices().size(), 6 + c.quads * 6) << c.name;
    // Sizeless particles must not leave an empty run behind, so the count stays at the one batch
    // made above.
    ASSERT_EQ(g.Batches().size(), c.quads ? 2u : 1u) << c.name;
    if (!c.quads) continue;
    EXPECT_EQ(g.Batches()[1].firstIndex, 6u) << c.name;
    EXPECT_EQ(g.Batches()[1].indexCount, c.quads * 6) << c.name;
    const Vec3 right = cam.rotation * Vec3::Right(), up = cam.rotation * Vec3::Up();
    for (size_t q = 0; q < c.quads; ++q) {
      const Particle& p = ps.Particles()[q];
      const float half = ps.SizeOf(p) * 0.5f, r = p.rotation * kDeg2Rad;
      // The camera's axes turned by the particle's rotation, each half a quad long. At 30 degrees
      // and size 1, ax is (0.866 right + 0.5 up) * 0.5.
      const Vec3 ax = (right * std::cos(r) + up * std::sin(r)) * half, ay = (up * std::cos(r) - right * std::sin(r)) * half;
      const Vec3 corner = ps.WorldPosition(p) - ax - ay;
      const StreamVertex& v = g.Vertices()[4 + q * 4];
      EXPECT_NEAR(Vec3::Distance(v.position, corner), 0.0f, 1e-5f) << c.name << " " << q;
      EXPECT_EQ(v.color, Rgba8::FromColor(ps.ColorOf(p))) << c.name << " " << q;
      const std::uint32_t* idx = g.Indices().data() + 6 + q * 6;
      const auto base = static_cast<std::uint32_t>(4 + q * 4);
      // Pointers do not convert to uint32_t, so the braces pick the iterator-range constructor and
      // copy six indices. For q = 1 the base is 8 and the list is 8, 9, 10, 8, 10, 11.
      EXPECT_EQ((std::vector<std::uint32_t>{idx, idx + 6}),
                (std::vector<std::uint32_t>{base, base + 1, base + 2, base, base + 2, base + 3}));
    }
  }
}

}  // namespace
}  // namespace engine::render
