// The tour's statements about which elements a change affects, held to the gallery's
// description (which the trace tests hold to the program): each names exactly the elements that
// the change affects by GL's rules, by the names the description gives them, so that an element
// added to the gallery, or taken out, makes the statement fail until it names it. And the tour's
// table, held to the program: every function that draws a part of the frame has its row; and to
// the description: its rows in the gallery's drawing order, each with its element's mode. And
// the README's and the tour's word that each primitive type is drawn, held to the description.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gallery_description.h"

namespace {

using gallery::Element;
using gallery::Mode;

// A page's text (its path from the top of the tree) with every run of white space made one
// space, so that a statement reads the same however its lines are wrapped.
std::string joinedText(const std::string& page)
{
    std::ifstream file(std::string(TAVRILON_SOURCE_DIR) + "/" + page);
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
    for (const Element& element : gallery::scene()) {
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
        for (const Element& axis : gallery::axes()) {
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
         for (const Element& element : gallery::scene()) {
             if (isLine(element.mode) && element.stipple == gallery::solid) {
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
         for (const Element& element : gallery::elements()) {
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
    const std::string tour = joinedText("docs/tour.md");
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

// The functions that a routine of the program calls by themselves on a line, "    drawQuad();",
// in the order it calls them: the routine's body is read from its first line, "void NAME()", to
// the closing brace at the start of a line.
std::vector<std::string> callsOf(const std::string& file, const std::string& routine)
{
    std::ifstream source(std::string(TAVRILON_SOURCE_DIR) + "/" + file);
    const std::regex call(R"(^\s+(draw[A-Za-z]*)\(\);)");
    std::vector<std::string> calls;
    bool inside = false;
    for (std::string line; std::getline(source, line);) {
        if (line == "void " + routine + "()") {
            inside = true;
        } else if (inside && line == "}") {
            break;
        }
        std::smatch match;
        if (inside && std::regex_search(line, match, call)) {
            calls.push_back(match[1]);
        }
    }
    return calls;
}

// The rows of the tour's table, from its header to the first line that is not a row.
std::string tableRows()
{
    std::ifstream file(std::string(TAVRILON_SOURCE_DIR) + "/docs/tour.md");
    std::string rows;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("| where, and what it is |", 0) == 0) {
            rows = line + "\n";
        } else if (!rows.empty() && line.rfind('|', 0) == 0) {
            rows += line + "\n";
        } else if (!rows.empty()) {
            break;
        }
    }
    return rows;
}

// The tour's table ("| where, and what it is | mode | ... | drawn by |") names in its last
// column the function that draws each row: a function that draws an element, added to the
// frame with no row, would leave the element out of every list of what each quadrant shows,
// which are made from the table.
TEST(TourTable, HasARowForEveryFunctionThatDrawsTheFrame)
{
    struct Routine {
        const char* file;
        const char* name;
    };
    const std::string rows = tableRows();
    ASSERT_FALSE(rows.empty()) << "docs/tour.md has no table headed \"| where, and what it is |\"";
    for (const Routine routine :
         {Routine{"scene/display.cpp", "display"}, Routine{"scene/gallery.cpp", "drawGallery"}}) {
        const std::vector<std::string> calls = callsOf(routine.file, routine.name);
        EXPECT_FALSE(calls.empty())
            << routine.file << ": no draw function called from " << routine.name << "() found";
        for (const std::string& function : calls) {
            if (function == "drawGallery") {
                continue; // the gallery as a whole: its own functions have the rows
            }
            if (rows.find("`" + function + "()`") == std::string::npos) {
                ADD_FAILURE() << "docs/tour.md's table has no row drawn by " << function
                              << "(), which " << routine.name << "() calls in " << routine.file
                              << ": add its row (where and what it is, its mode, what the mode "
                              << "does, what to notice, the function); the lists of what each "
                              << "quadrant shows are made from the table";
            }
        }
    }
}

// A row of the tour's table: its number among the rows (from 1), its first column ("upper left:
// a line strip") and its mode column ("`GL_LINES` with line stipple").
struct TableRow {
    int number = 0;
    std::string where;
    std::string mode;
};

std::vector<TableRow> parsedTableRows()
{
    std::vector<TableRow> parsed;
    std::istringstream rows(tableRows());
    std::string line;
    std::getline(rows, line); // the header
    while (std::getline(rows, line)) {
        if (line.rfind("|---", 0) == 0) {
            continue;
        }
        std::vector<std::string> columns;
        std::istringstream cells(line.substr(1));
        for (std::string cell; std::getline(cells, cell, '|');) {
            const auto first = cell.find_first_not_of(' ');
            const auto last = cell.find_last_not_of(' ');
            columns.push_back(first == std::string::npos ? ""
                                                         : cell.substr(first, last - first + 1));
        }
        parsed.push_back({static_cast<int>(parsed.size()) + 1, columns.empty() ? "" : columns[0],
                          columns.size() < 2 ? "" : columns[1]});
    }
    return parsed;
}

// What the mode column says of the element: its mode and whether it is stippled, as the
// column writes them, "GL_LINES with line stipple".
std::string modeOf(const TableRow& row)
{
    static const std::regex glMode("`(GL_[A-Z_]+)`");
    std::smatch match;
    const std::string mode = std::regex_search(row.mode, match, glMode) ? match[1].str() : "";
    return row.mode.find("stipple") == std::string::npos ? mode : mode + " with line stipple";
}

std::string modeOf(const Element& element)
{
    return gallery::glName(element.mode) +
           (element.stipple == gallery::solid ? "" : " with line stipple");
}

// Where the element is in the window, as the table's first column names it: the axes through
// the centre, every element of the gallery in the quadrant that holds the middle of its vertices.
std::string quadrantOf(const Element& element)
{
    if (element.name.find("axis") != std::string::npos) {
        return "through the centre";
    }
    double x = 0;
    double y = 0;
    for (const gallery::Vertex& vertex : element.vertices) {
        x += vertex.x;
        y += vertex.y;
    }
    return std::string(y >= 0 ? "upper" : "lower") + (x >= 0 ? " right" : " left");
}

// The table's rows, top to bottom, take the gallery's elements in the order the gallery draws
// them, then the axes (the frame's, listed after the gallery's): each row the next element, and
// the elements after it that have its mode, with the element's mode in its mode column and its
// quadrant in its first. The lists of what each quadrant shows are made from the rows in their
// order, so a row out of place puts its element out of place in every one of them.
TEST(TourTable, RowsFollowTheGallerysDrawingOrderEachWithItsModeAndQuadrant)
{
    const std::vector<TableRow> rows = parsedTableRows();
    ASSERT_FALSE(rows.empty()) << "docs/tour.md has no table headed \"| where, and what it is |\"";
    std::vector<Element> drawn = gallery::elements();
    drawn.insert(drawn.end(), gallery::axes().begin(), gallery::axes().end());
    const char* remedy =
        ": the rows follow the order in which the gallery draws its elements, by the gallery's "
        "description (harness/gallery/gallery_description.cpp), then the axes; each row's mode "
        "column "
        "names its element's mode (`GL_LINES` with line stipple for a stippled line) and its "
        "first column the quadrant the element is in. Move or correct the row, then run make "
        "pictures, which makes the lists of what each quadrant shows from the table";
    std::size_t next = 0;
    for (const TableRow& row : rows) {
        const std::string named = "docs/tour.md's table, row " + std::to_string(row.number) +
                                  " (\"" + row.where + "\", " + row.mode + ")";
        if (next == drawn.size()) {
            ADD_FAILURE() << named << " comes after a row for every element of the gallery and "
                          << "the axes" << remedy;
            return;
        }
        const Element& element = drawn[next];
        if (modeOf(row) != modeOf(element)) {
            // One message: every row after it would only say the same again.
            const auto own =
                std::find_if(rows.begin() + row.number, rows.end(), [&](const TableRow& later) {
                    return modeOf(later) == modeOf(element);
                });
            ADD_FAILURE() << named << " stands where the row of the " << element.name << " ("
                          << modeOf(element) << ") belongs, "
                          << (own == rows.end() ? "and no row below has its mode"
                                                : "which is row " + std::to_string(own->number) +
                                                      " (\"" + own->where + "\")")
                          << remedy;
            return;
        }
        const std::string quadrant = quadrantOf(element);
        EXPECT_TRUE(row.where.rfind(quadrant + ": ", 0) == 0)
            << named << " is the " << element.name << "'s, which is " << quadrant << remedy;
        while (next < drawn.size() && modeOf(drawn[next]) == modeOf(element) &&
               quadrantOf(drawn[next]) == quadrant) {
            ++next;
        }
    }
    EXPECT_EQ(next, drawn.size()) << "docs/tour.md's table has no row for the "
                                  << (next < drawn.size() ? drawn[next].name : "") << remedy;
}

// The README and the tour say that each of the ten primitive types that glBegin accepts is
// drawn: the gallery's description, which the trace tests hold to the program, has an element of
// each. The claim names no count of elements, so that a second element of a type keeps it true.
TEST(Claims, TheGalleryDrawsEachOfTheTenPrimitiveTypesThatGlBeginAccepts)
{
    const std::string claim = "each of the ten primitive types that `glBegin` accepts";
    for (const char* page : {"README.md", "docs/tour.md"}) {
        EXPECT_NE(lowered(joinedText(page)).find(lowered(claim)), std::string::npos)
            << page << " no longer says \"" << claim << "\": change this test "
            << "(tests/docs/tour_effects_test.cpp) with it";
    }
    std::set<std::string> drawn;
    for (const Element& element : gallery::elements()) {
        drawn.insert(gallery::glName(element.mode));
    }
    for (const char* mode :
         {"GL_POINTS", "GL_LINES", "GL_LINE_STRIP", "GL_LINE_LOOP", "GL_TRIANGLES",
          "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN", "GL_QUADS", "GL_QUAD_STRIP", "GL_POLYGON"}) {
        EXPECT_EQ(drawn.count(mode), 1U)
            << "the gallery's description (harness/gallery/gallery_description.cpp) has no " << mode
            << " element, and README.md and docs/tour.md say that each of the ten "
            << "primitive types that glBegin accepts is drawn: draw one, or change what they say";
    }
}

} // namespace
