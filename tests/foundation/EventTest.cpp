/*
 * Pins down how an Event calls its handlers and how a Connection governs the life of one of them.
 * Connect returns a Connection that owns the registration: disconnecting, destroying or
 * overwriting it removes the handler. Many of the tests change things in the middle of a delivery,
 * by connecting, disconnecting, nesting or destroying the event itself. Most handlers log their
 * calls in a vector, and comparing the whole vector checks order and number at once.
 */
#include "foundation/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Modules::Common::Connection;
using Modules::Common::Event;

TEST(Event, DeliversInConnectionOrderWithTheArguments) {
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    // Each Connection is kept in a variable, because a discarded one would be destroyed at once
    // and take its handler with it.
    Connection a = event.Connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    Connection b = event.Connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    Connection c = event.Connect([&](int n, const std::string& s) { calls.push_back("c" + std::to_string(n) + s); });
    event.Invoke(1, "x");
    event(2, "y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "c1x", "a2y", "b2y", "c2y"}));
    EXPECT_EQ(event.HandlerCount(), 3u);
}

TEST(Event, DestroyingOrDisconnectingAConnectionRemovesOnlyThatHandler) {
    Event<> event;
    std::vector<char> calls;
    Connection a = event.Connect([&] { calls.push_back('a'); });
    {
        // The two are removed in different ways: c by the call before the first delivery, b by its
        // destructor at the end of the block. The first delivery thus reaches a and b, the second
        // a and the later d.
        Connection b = event.Connect([&] { calls.push_back('b'); });
        Connection c = event.Connect([&] { calls.push_back('c'); });
        c.Disconnect();
        EXPECT_FALSE(c.Connected());
        EXPECT_TRUE(b.Connected());
        event();
    }
    Connection d = event.Connect([&] { calls.push_back('d'); });
    event();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'a', 'd'}));
    EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(Event, MovedConnectionsKeepTheHandler) {
    Event<> event;
    int calls = 0;
    Connection moved;
    {
        Connection original = event.Connect([&] { ++calls; });
        // The emptied original is destroyed at the end of the block and must not remove the
        // handler it has given away.
        moved = std::move(original);
    }
    event();
    EXPECT_EQ(calls, 1);
    // Overwriting a live connection with an empty one drops the handler it held.
    moved = Connection();
    event();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());
}

TEST(Event, HandlersDisconnectedDuringDeliveryAreNotCalledAgain) {
    Event<> event;
    std::vector<char> calls;
    // Declared before any handler is connected, since the first handler refers to a and c.
    Connection a, b, c;
    a = event.Connect([&] {
        calls.push_back('a');
        a.Disconnect();  // itself
        c.Disconnect();  // a later one: not reached in this delivery
    });
    b = event.Connect([&] { calls.push_back('b'); });
    c = event.Connect([&] { calls.push_back('c'); });
    event();
    event();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'b', 'b'}));
}

TEST(Event, HandlerDestroyingItsOwnConnectionAndCaptureIsSafe) {
    Event<> event;
    // Held on the heap so that the handler can destroy its own connection from inside.
    auto owner = std::make_unique<Connection>();
    std::vector<int> calls;
    // Captured by value, so the read after the reset uses the handler's own copy. That works only
    // if the event keeps a running handler alive until it returns. Both fives come from the first
    // delivery; the second finds no handler.
    auto payload = std::make_shared<int>(5);
    *owner = event.Connect([&, payload] {
        calls.push_back(*payload);
        owner.reset();  // destroys the connection, and with it this handler, mid-call
        calls.push_back(*payload);
    });
    event();
    event();
    EXPECT_EQ(calls, (std::vector<int>{5, 5}));
}

TEST(Event, HandlersConnectedDuringDeliveryWaitForTheNextOne) {
    Event<> event;
    std::vector<char> calls;
    std::vector<Connection> later;
    Connection a = event.Connect([&] {
        calls.push_back('a');
        // Only the first call connects the new handler, and the outer vector keeps its connection
        // alive after the call returns.
        if (later.empty()) {
            later.push_back(event.Connect([&] { calls.push_back('n'); }));
        }
    });
    event();
    event();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'a', 'n'}));
}

TEST(Event, NestedDeliveryRunsInOrder) {
    Event<int> event;
    std::vector<std::string> calls;
    Connection a = event.Connect([&](int depth) {
        calls.push_back("a" + std::to_string(depth));
        // Only depth 0 nests, which ends the recursion. The inner delivery runs through a1 and b1
        // before the outer one goes on to b0.
        if (depth == 0) {
            event(1);
        }
    });
    Connection b = event.Connect([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
    event(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "b0"}));
}

TEST(Event, DestroyingTheEventDuringDeliveryStopsIt) {
    // On the heap, so that a handler can destroy the event while Invoke is still running.
    auto event = std::make_unique<Event<>>();
    std::vector<char> calls;
    Connection a = event->Connect([&] {
        calls.push_back('a');
        event.reset();
    });
    Connection b = event->Connect([&] { calls.push_back('b'); });
    event->Invoke();
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    EXPECT_FALSE(a.Connected());
    a.Disconnect();  // the event is gone: nothing to do
}

TEST(Event, ConnectionsOutliveTheirEvent) {
    Connection c;
    {
        Event<> event;
        c = event.Connect([] {});
        EXPECT_TRUE(c.Connected());
    }
    // The connection must notice that its event has gone, not reach into it.
    EXPECT_FALSE(c.Connected());
}

TEST(Event, DisconnectAllDuringDeliveryStopsTheRest) {
    Event<> event;
    std::vector<char> calls;
    Connection a = event.Connect([&] {
        calls.push_back('a');
        // This removes the running handler too, so the second delivery calls nothing.
        event.DisconnectAll();
    });
    Connection b = event.Connect([&] { calls.push_back('b'); });
    event();
    event();
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    EXPECT_FALSE(b.Connected());
    // Must be accepted although DisconnectAll has already removed the handler.
    b.Disconnect();
}
