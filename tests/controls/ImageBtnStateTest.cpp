/*
 * Replays short pointer histories on the button's mouse state machine, with no widget involved,
 * and checks the state reached and what the last event asked for. Apply turns an event value into
 * the matching call on the machine, so a table row can spell a whole history as a list. A second
 * table checks the static mapping from mouse state and down flag to the picture shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/ImageBtnState.h"

using controls::ButtonLook;
using controls::ButtonMouseState;
using controls::ButtonStep;
using controls::ImageBtnState;

namespace {

enum class Ev { Move, Down, Up, Leave };

ButtonStep Apply(ImageBtnState& s, Ev ev) {
    switch (ev) {
    case Ev::Move: return s.MouseMove();
    case Ev::Down: return s.ButtonDown();
    case Ev::Up: return s.ButtonUp();
    case Ev::Leave: return s.Leave();
    }
    // Each case returns, so this is reached only by a value outside the enumerators; the empty
    // step still gives the function a result there.
    return {};
}

struct Case {
    std::string name;
    std::vector<Ev> events;
    ButtonMouseState state;   // after the last event
    ButtonStep last;          // what the last event asked for
};

}  // namespace

TEST(ImageBtnState, FollowsThePointerAndTheButtons) {
    // The second flag of the expected step is true only where the last event is a move that newly
    // enters Over. Move, Move gives false, while Move, Down, Up, Move gives true again.
    const std::vector<Case> cases = {
        {"first move hovers and arms the leave notice", {Ev::Move}, ButtonMouseState::Over, {true, true}},
        {"further moves neither redraw nor re-arm", {Ev::Move, Ev::Move}, ButtonMouseState::Over, {false, false}},
        {"leaving shows the normal look", {Ev::Move, Ev::Leave}, ButtonMouseState::Left, {true, false}},
        {"pressing shows the pressed look", {Ev::Move, Ev::Down}, ButtonMouseState::Pressed, {true, false}},
        {"a second button adds nothing", {Ev::Move, Ev::Down, Ev::Down}, ButtonMouseState::Pressed, {false, false}},
        {"moving while pressed stays pressed", {Ev::Move, Ev::Down, Ev::Move}, ButtonMouseState::Pressed, {false, false}},
        {"release while hovered goes up", {Ev::Move, Ev::Down, Ev::Up}, ButtonMouseState::Up, {true, false}},
        {"a move after the release hovers again", {Ev::Move, Ev::Down, Ev::Up, Ev::Move}, ButtonMouseState::Over, {true, true}},
        {"a move after leaving hovers again", {Ev::Move, Ev::Leave, Ev::Move}, ButtonMouseState::Over, {true, true}},
        {"a release without press still goes up", {Ev::Up}, ButtonMouseState::Up, {true, false}},
        {"pressing without a move presses", {Ev::Down}, ButtonMouseState::Pressed, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBtnState s;
        EXPECT_EQ(s.State(), ButtonMouseState::Up);
        ButtonStep step;
        // Each event overwrites step, so only the last answer is compared. For Move, Down, Up the
        // first two answers are dropped and the release must ask for a redraw without a leave
        // notice.
        for (Ev ev : c.events) step = Apply(s, ev);
        EXPECT_EQ(s.State(), c.state);
        EXPECT_EQ(step.draw, c.last.draw);
        EXPECT_EQ(step.trackLeave, c.last.trackLeave);
    }
}

TEST(ImageBtnState, DownWinsOverEveryMouseState) {
    const struct {
        ButtonMouseState state;
        ButtonLook look;
    } looks[] = {
        {ButtonMouseState::Up, ButtonLook::Normal},
        {ButtonMouseState::Over, ButtonLook::Over},
        {ButtonMouseState::Left, ButtonLook::Normal},
        {ButtonMouseState::Pressed, ButtonLook::Down},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(static_cast<int>(l.state));
        EXPECT_EQ(ImageBtnState::Look(l.state, false), l.look);
        // With the down flag set the mouse state no longer matters, so this line expects the same
        // look in each row.
        EXPECT_EQ(ImageBtnState::Look(l.state, true), ButtonLook::Down);
    }
}
