/*
 * Pins down how Event and SingleUseEvent treat their listeners: the order of calls, changes to the
 * list while a raise is running, listeners that throw, and connections that outlive their event.
 * The listeners write into locals captured by reference, and the tests compare those locals after
 * the raises.
 */
#include <gtest/gtest.h>

#include "engine/Event.h"
#include "tests/support/TestEngine.h"

using namespace engine;

TEST(Event, SubscriptionOrderAndSnapshot) {
  Event<int> e;
  std::vector<std::string> calls;
  ListenerToken second = 0;
  e.Add([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // Joins while raise 1 is running, so it first runs in raise 2. That raise adds another copy,
    // which has to wait in turn: calls holds one such entry after raise 2, not two.
    e.Add([&](int) { calls.push_back("added during raise"); });
  });
  second = e.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
  EXPECT_TRUE(e.Remove(second));
  EXPECT_FALSE(e.Remove(second));
  calls.clear();
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "added during raise"}));
}

TEST(Event, ListenerRemovedDuringRaiseIsNotCalledAfterwards) {
  Event<> e;
  int bCalls = 0;
  // Declared before the first listener so that it can be captured by reference; the real token is
  // filled in before the raise.
  ListenerToken b = 0;
  e.Add([&] { e.Remove(b); });
  b = e.Add([&] { ++bCalls; });
  e.Raise();
  e.Raise();
  EXPECT_EQ(bCalls, 0);
}

TEST(Event, ThrowingListenerDoesNotStopOthers) {
  auto sink = std::make_shared<CaptureLogSink>();
  ScopedLogSink scoped(sink);
  Event<> e;
  int after = 0;
  e.Add([] { throw std::runtime_error("listener broke"); });
  e.Add([&] { ++after; });
  e.Raise();
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(sink->Contains(LogLevel::Exception, "listener broke"));
}

TEST(Event, SingleUseSkipsAListenerRemovedDuringItsRaise) {
  SingleUseEvent<> e;
  std::vector<int> calls;
  ListenerToken second = 0;
  ScopedConnection third;
  e.Add([&] {
    calls.push_back(1);
    // Two ways of leaving in mid-raise, by token and by connection; both must take effect before
    // the raise reaches listeners 2 and 3.
    EXPECT_TRUE(e.Remove(second));
    third.Disconnect();
  });
  second = e.Add([&] { calls.push_back(2); });
  third = e.Connect([&] { calls.push_back(3); });
  e.Add([&] { calls.push_back(4); });
  e.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));
  EXPECT_TRUE(e.Empty());
  e.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));
}

TEST(Event, SingleUseDropsListenersAfterRaise) {
  SingleUseEvent<> e;
  int n = 0;
  e.Add([&] { ++n; });
  e.Raise();
  e.Raise();
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(e.Empty());
}

TEST(Event, ScopedConnectionsUnsubscribeAndOutliveTheirEvent) {
  int n = 0;
  auto e = std::make_unique<Event<>>();
  {
    ScopedConnection c = e->Connect([&] { ++n; });
    e->Raise();
  }
  e->Raise();
  EXPECT_EQ(n, 1);
  ScopedConnection late = e->Connect([&] { ++n; });
  e.reset();
  late.Disconnect();  // the event is gone: nothing to do, no crash
  EXPECT_FALSE(late.Connected());
}
