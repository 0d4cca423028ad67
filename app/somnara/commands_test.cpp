/*
 * Pins the command table, the menu rules, the key mapping, the opening reports and the
 * magnification list to literal ids and values. The literals are deliberate checks on the resource
 * constants: a renumbered id fails here even if the table still agrees with itself. Menu tests go
 * through States, which runs either MenuStates or MenuStatesNow and returns the result keyed by
 * id. No window or recording is needed, as the inputs are plain structs.
 */
#include "app/somnara/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <set>

namespace somnara {
namespace {

// Keyed by id, so a test can look an item up without knowing its place in the menu. The array has
// room for 128 items, and the check on n reports a table that has outgrown it.
std::map<uint16_t, MenuItemState> States(const MenuInputs& in, bool now) {
  MenuItemState out[128];
  size_t n = now ? MenuStatesNow(in, out, 128) : MenuStates(in, out, 128);
  EXPECT_LE(n, 128u);
  std::map<uint16_t, MenuItemState> m;
  for (size_t i = 0; i < n; ++i) m[out[i].id] = out[i];
  return m;
}

TEST(CommandTable, RowsDoNotOverlapAndCoverTheMenu) {
  size_t n = 0;
  const CommandRow* rows = CommandTable(&n);
  std::set<uint32_t> seen;
  for (size_t i = 0; i < n; ++i) {
    ASSERT_LE(rows[i].first, rows[i].last);
    // The insert reports false for an id already seen. An overlap would matter because FindCommand
    // returns the first matching row and the later one could not be reached.
    for (uint32_t id = rows[i].first; id <= rows[i].last; ++id) EXPECT_TRUE(seen.insert(id).second) << id;
  }
  // Menu ids that must be found and flagged as menu items. For the ranges of fonts and delays, the
  // first and last ids stand for the rest.
  for (uint16_t id : {4002, 4040, 4041, 4201, 4204, 4230, 4301, 4302, 4303, 4305, 4306, 4307, 4308, 4310, 4311,
                      4313, 4314, 4316, 4317, 4318, 4319, 4325, 4326, 4327, 4328, 4329, 4330, 4514, 4554}) {
    const CommandRow* r = FindCommand(id);
    ASSERT_NE(r, nullptr) << id;
    EXPECT_TRUE(r->menuItem) << id;
  }
  // An id in a gap between rows must give nullptr rather than a neighbour's row.
  EXPECT_EQ(FindCommand(4304), nullptr);
  EXPECT_EQ(FindCommand(1109)->action, Action::Exit);
  EXPECT_EQ(FindCommand(4002)->action, Action::Exit);
  EXPECT_EQ(FindCommand(1100)->action, FindCommand(4330)->action);
}

TEST(MenuState, RulesTable) {
  // The base input has everything off. Each later input copies an earlier one and changes only
  // what its cases are about, so a wrong state points to one rule.
  MenuInputs closed{};
  closed.layoutType = 0;
  closed.intervalTime = 10;
  closed.fontSize = 1;
  MenuInputs open = closed;
  open.recordingOpen = true;
  open.eventTypeCount = 3;
  // Copied from the open state, so the items greyed here are greyed by the reader value and not
  // for want of a recording.
  MenuInputs reader = open;
  reader.reader = 1;
  MenuInputs noTypes = open;
  noTypes.eventTypeCount = 0;
  MenuInputs offset = closed;
  offset.epochOffset = 60;
  MenuInputs video = closed;
  video.videoFlag = true;
  struct Case {
    const char* what;
    const MenuInputs* in;
    uint16_t id;
    bool enabled;
  } const cases[] = {
      {"closed", &closed, 4302, false}, {"closed", &closed, 4305, false}, {"closed", &closed, 4310, false},
      {"closed", &closed, 4311, false}, {"closed", &closed, 4314, false}, {"closed", &closed, 4316, false},
      {"closed", &closed, 4328, false}, {"closed", &closed, 4514, false}, {"closed", &closed, 4307, false},
      {"closed", &closed, 4318, false}, {"closed", &closed, 4301, true},  {"closed", &closed, 4313, false},
      {"closed", &closed, 4554, false}, {"open", &open, 4302, true},      {"open", &open, 4314, true},
      {"open", &open, 4307, true},      {"open", &open, 4308, true},      {"open", &open, 4329, true},
      {"open", &open, 4318, true},      {"open", &open, 4514, true},      {"reader", &reader, 4307, false},
      {"reader", &reader, 4308, false}, {"reader", &reader, 4314, false}, {"reader", &reader, 4318, false},
      {"reader", &reader, 4329, false}, {"reader", &reader, 4302, true},  {"no types", &noTypes, 4318, false},
      {"offset", &offset, 4313, true},  {"video", &video, 4554, true},
  };
  for (const Case& c : cases) {
    // Asks for the plain rules; the extra greying of items without an action has its own test
    // below.
    auto m = States(*c.in, false);
    ASSERT_TRUE(m.count(c.id)) << c.id;
    EXPECT_EQ(m[c.id].enabled, c.enabled) << c.what << " " << c.id;
  }
}

// Layout 1 checks 4326 + 1 = 4327 and font size 2 checks 4201 + 2 = 4203. An interval of 40 is the
// sixth delay value, so only 4319 + 5 = 4324 is checked.
TEST(MenuState, ChecksOfLayoutDelayAndFont) {
  MenuInputs in{};
  in.layoutType = 1;
  in.intervalTime = 40;
  in.fontSize = 2;
  auto m = States(in, false);
  EXPECT_FALSE(m[4326].checked);
  EXPECT_TRUE(m[4327].checked);
  EXPECT_TRUE(m[4326].enabled);
  for (uint16_t id = 4319; id <= 4325; ++id) EXPECT_EQ(m[id].checked, id == 4324) << id;
  EXPECT_TRUE(m[4203].checked);
  EXPECT_FALSE(m[4202].checked);
  in.intervalTime = 7;  // no item of its own: none checked
  // Full view has to grey both layout items, which were enabled a moment ago.
  in.fullView = true;
  m = States(in, false);
  for (uint16_t id = 4319; id <= 4325; ++id) EXPECT_FALSE(m[id].checked) << id;
  EXPECT_FALSE(m[4326].enabled);
  EXPECT_FALSE(m[4327].enabled);
}

// Runs both listings on the same input: they must hold the same number of items and agree on every
// check mark, and may differ in enabling only where the action is None. Item 4317 shows the
// difference, since Rule has no case for it and would leave it enabled.
TEST(MenuState, CommandsWithoutActionAreGrey) {
  MenuInputs open{};
  open.recordingOpen = true;
  open.eventTypeCount = 1;
  auto rules = States(open, false);
  auto now = States(open, true);
  EXPECT_EQ(rules.size(), now.size());
  for (auto& [id, s] : now) {
    const CommandRow* r = FindCommand(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(s.enabled, r->action == Action::None ? false : rules[id].enabled) << id;
    EXPECT_EQ(s.checked, rules[id].checked) << id;
  }
  EXPECT_TRUE(now[4002].enabled);
  EXPECT_TRUE(now[4041].enabled);
  EXPECT_TRUE(now[4330].enabled);
  EXPECT_FALSE(now[4317].enabled);
}

TEST(Commands, KeysForThePlugins) {
  struct Case { uint16_t id; bool key; int32_t kind, n; };
  // Takes both ends of the keypad range and the ids just outside it, 4349 and 4361, where an
  // off-by-one would show.
  for (const Case& c : {Case{4350, true, 0, 0}, Case{4355, true, 0, 5}, Case{4359, true, 0, 9}, Case{4360, true, 0, 10},
                        Case{4340, true, 1, 2}, Case{4341, true, 1, 3}, Case{4342, false, 0, 0},
                        Case{4349, false, 0, 0}, Case{4361, false, 0, 0}, Case{4500, false, 0, 0}}) {
    int32_t kind = -1, n = -1;
    EXPECT_EQ(KeyCommandOf(c.id, &kind, &n), c.key) << c.id;
    // For a refused id only the return value is checked, not the outputs.
    if (!c.key) continue;
    EXPECT_EQ(kind, c.kind) << c.id;
    EXPECT_EQ(n, c.n) << c.id;
    ASSERT_NE(FindCommand(c.id), nullptr);
    EXPECT_EQ(FindCommand(c.id)->action, Action::KeyCommand) << c.id;
  }
}

// Every listed command has its handler: none is left for later.
TEST(Commands, EveryRowHasItsHandler) {
  size_t n = 0;
  const CommandRow* rows = CommandTable(&n);
  // Only 4317 may be without an action, so a new row added with None fails here and prints its
  // description.
  for (size_t i = 0; i < n; ++i)
    if (rows[i].action == Action::None) EXPECT_EQ(rows[i].first, 4317) << rows[i].what;
  EXPECT_EQ(FindCommand(1001)->action, Action::SubjectSaved);
  EXPECT_EQ(FindCommand(1003)->action, Action::AVClosed);
  for (uint16_t id : {2000, 2005, 2010, 2015}) EXPECT_EQ(FindCommand(id)->action, Action::PluginRequest) << id;
}

TEST(OpenReport, ResultTable) {
  const struct {
    int32_t result;
    int16_t kind;
    uint16_t japanese, english;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 9}, {-2, 2, 41, 47}, {-1, 2, 2, 10}, {2, 2, 2, 10}, {7, 2, 2, 10}};
  // Besides the three results with reports of their own, -1, 2 and 7 show that unlisted values
  // share the general error.
  for (const auto& c : cases) {
    OpenReport r = OpenReportFor(c.result);
    EXPECT_EQ(r.kind, c.kind) << c.result;
    EXPECT_EQ(r.japanese, c.japanese) << c.result;
    EXPECT_EQ(r.english, c.english) << c.result;
  }
}

TEST(Magnification, SeventeenPairsInListOrder) {
  size_t n = 0;
  const MagEntry* m = MagnificationTable(&n);
  ASSERT_EQ(n, 17u);
  EXPECT_EQ(m[0].numerator, 10);
  EXPECT_STREQ(m[8].text, "  1/1 ");
  EXPECT_EQ(m[16].denominator, 10);
  // The padding counts: six characters for every text, with blanks before or after the ratio.
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(std::string(m[i].text).size(), 6u) << i;
}

}  // namespace
}  // namespace somnara
