/*
 * Checks the order in which a handler list calls its bound object-and-member pairs, which entries
 * a removal takes out, and what happens when a handler edits the list during a raise. The
 * listeners of a test append one line per call to a shared Calls vector, so a single comparison
 * covers which handlers ran, in what order and with which argument. Entries are matched by object
 * and member, so a test names the entry it wants gone with a fresh Bind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qenodvr-client/libqenodvr/HandlerList.h"

namespace {

using Calls = std::vector<std::string>;

struct Listener {
    Listener(std::string name, Calls& calls) : name(std::move(name)), calls(calls) {}
    void First(int v) { calls.push_back(name + ".First(" + std::to_string(v) + ")"); }
    void Second(int v) { calls.push_back(name + ".Second(" + std::to_string(v) + ")"); }
    std::string name;
    // Held by reference, so the vector has to outlive the listeners that write to it.
    Calls& calls;
};

using List = qenodvr::HandlerList<void(int)>;

TEST(HandlerList, RaisesInOrderOfAddingAndCallsADuplicateTwice) {
    Calls calls;
    Listener a("a", calls), b("b", calls);
    List list;
    list.Add(qenodvr::Bind(&a, &Listener::First));
    list.Add(qenodvr::Bind(&b, &Listener::First));
    list.Add(qenodvr::Bind(&a, &Listener::First));
    list.Add(qenodvr::Bind(&a, &Listener::Second));
    list.Raise(7);
    EXPECT_EQ(calls, (Calls{"a.First(7)", "b.First(7)", "a.First(7)", "a.Second(7)"}));
}

TEST(HandlerList, RemoveTakesOutEveryEntryWithTheSameObjectAndMember) {
    struct Case {
        const char* name;
        bool sameObject;
        bool sameMember;
        Calls left;
    };
    const Case cases[] = {
        {"object and member match", true, true, {"b.First(1)", "a.Second(1)"}},
        {"another object", false, true, {"a.First(1)", "b.First(1)", "a.First(1)", "a.Second(1)"}},
        {"another member", true, false, {"a.First(1)", "b.First(1)", "a.First(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        Listener a("a", calls), b("b", calls), stranger("s", calls);
        List list;
        list.Add(qenodvr::Bind(&a, &Listener::First));
        list.Add(qenodvr::Bind(&b, &Listener::First));
        list.Add(qenodvr::Bind(&a, &Listener::First));
        list.Add(qenodvr::Bind(&a, &Listener::Second));
        // The stranger has a's type but another address and was not added, so no entry matches it.
        Listener* object = c.sameObject ? &a : &stranger;
        list.Remove(qenodvr::Bind(object, c.sameMember ? &Listener::First : &Listener::Second));
        list.Raise(1);
        EXPECT_EQ(calls, c.left);
    }
}

// A handler that changes the list it is raised from: removed handlers are
// not called any more, added ones only from the next round on.
struct Editor {
    List* list = nullptr;
    Listener* victim = nullptr;
    Listener* newcomer = nullptr;
    void Edit(int) {
        list->Remove(qenodvr::Bind(victim, &Listener::First));
        list->Add(qenodvr::Bind(newcomer, &Listener::First));
    }
};

TEST(HandlerList, AHandlerMayChangeTheListWhileItIsRaised) {
    Calls calls;
    Listener victim("victim", calls), newcomer("new", calls);
    List list;
    Editor editor{&list, &victim, &newcomer};
    // The editor is added first so that it runs before the victim's turn in round 1. In round 2 it
    // adds the newcomer a second time, but that entry waits for round 3, so new.First(2) appears
    // once.
    list.Add(qenodvr::Bind(&editor, &Editor::Edit));
    list.Add(qenodvr::Bind(&victim, &Listener::First));
    list.Raise(1);
    EXPECT_TRUE(calls.empty());
    list.Raise(2);
    EXPECT_EQ(calls, (Calls{"new.First(2)"}));
}

}  // namespace
