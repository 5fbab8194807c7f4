// The tour's statements about which elements a change affects, held to the gallery's
// description (which the trace tests hold to the program): each names exactly the elements that
// the change affects by GL's rules, by the names the description gives them, so that an element
// added to the gallery, or taken out, makes the statement fail until it names it.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery_description.h"

namespace {

using expected::Element;
using expected::Mode;

// The tour's text with every run of white space made one space, so that a statement reads the
// same however its lines are wrapped.
std::string tourText()
{
    std::ifstream file(std::string(TAVRILON_SOURCE_DIR) + "/docs/tour.md");
    std::ostringstream text;
    text << file.rdbuf();
    std::string joined;
    for (const char c : text.str()) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space || (!joined.empty() && joined.back() != ' ')) {
            joined += space ? ' ' : c;
        }
    }
    return joined;
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The elements that a list in the tour names: "the NAME" for an element of the scene (the
// longest name first, so that "the triangle strip" is not read as "the triangle"), and "both
// axes" for the two axes.
std::set<std::string> namedIn(const std::string& list)
{
    std::string rest = lowered(list);
    std::vector<std::string> names;
    for (const Element& element : expected::scene()) {
        names.push_back(element.name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::set<std::string> named;
    for (const std::string& name : names) {
        for (std::size_t at; (at = rest.find("the " + lowered(name))) != std::string::npos;) {
            named.insert(name);
            rest.replace(at, name.size() + 4, "#");
        }
    }
    if (rest.find("both axes") != std::string::npos) {
        for (const Element& axis : expected::axes()) {
            named.insert(axis.name);
        }
    }
    return named;
}

// A statement of the tour: the change it is about, the words just before and after the list of
// elements that it names, and the elements that GL's rules have the change affect.
struct Statement {
    const char* change; // the item's change, as the tour writes it
    const char* before; // the list starts after these words in the item...
    const char* after;  // ...and ends at these
    std::function<std::set<std::string>()> affected;
};

void PrintTo(const Statement& statement, std::ostream* out)
{
    *out << statement.change;
}

bool isLine(Mode mode)
{
    return mode == Mode::lines || mode == Mode::lineStrip || mode == Mode::lineLoop;
}

const Statement statements[] = {
    // Stipple left on: every line drawn without a pattern of its own takes the last one set,
    // the axes of the next frame too.
    {"delete `glDisable(GL_LINE_STIPPLE);`", "`drawStippleSamples()`. ", " turn dash-dot-dash",
     [] {
         std::set<std::string> lines;
         for (const Element& element : expected::scene()) {
             if (isLine(element.mode) && element.stipple == expected::solid) {
                 lines.insert(element.name);
             }
         }
         return lines;
     }},
    // A colour set before the triangle: everything the gallery draws after it.
    {"add `glColor3f(1.0f, 0.0f, 0.0f);` at the start of `drawTriangle()`",
     "everything drawn after it: ", ".",
     [] {
         std::set<std::string> after;
         bool seen = false;
         for (const Element& element : expected::gallery()) {
             if (seen) {
                 after.insert(element.name);
             }
             seen = seen || element.name == "triangle";
         }
         return after;
     }},
};

std::string listed(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "none" : text;
}

class TourStatement : public ::testing::TestWithParam<Statement> {};

TEST_P(TourStatement, NamesTheElementsThatTheChangeAffects)
{
    const std::string tour = tourText();
    const Statement& statement = GetParam();
    const std::size_t item = tour.find(statement.change);
    ASSERT_NE(item, std::string::npos)
        << "docs/tour.md no longer suggests to " << statement.change
        << ": change this test (tests/docs/tour_effects_test.cpp) with it";
    const std::size_t start = tour.find(statement.before, item);
    const std::size_t end = start == std::string::npos ? start : tour.find(statement.after, start);
    ASSERT_NE(end, std::string::npos)
        << "docs/tour.md's item \"" << statement.change << "\" no longer lists what it affects "
        << "between \"" << statement.before << "\" and \"" << statement.after << "\"";
    const std::string list = tour.substr(start + std::string(statement.before).size(),
                                         end - start - std::string(statement.before).size());
    const std::set<std::string> named = namedIn(list);
    const std::set<std::string> affected = statement.affected();
    EXPECT_EQ(named, affected) << "docs/tour.md, \"" << statement.change << "\": \"" << list
                               << "\" names " << listed(named) << "; by the gallery's "
                               << "description the change affects " << listed(affected)
                               << ": name each of those, as the description names it";
}

INSTANTIATE_TEST_SUITE_P(Tour, TourStatement, ::testing::ValuesIn(statements));

} // namespace
