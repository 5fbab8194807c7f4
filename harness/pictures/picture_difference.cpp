// A frame's wrong pixels, counted for the elements they belong to, and the picture that marks them.
#include "picture_difference.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace harness {

namespace {

// How far from an element's drawn pixels a stray lit pixel still counts for that element: a line
// drawn with a longer pattern, or a vertex moved a little, lights pixels just beside its own.
constexpr int strayReach = 8;

// The pixels between two panels of the difference picture.
constexpr int panelGap = 8;

// Takes an image row (0 at the top), so a probe's window row must be flipped first. Nothing is
// checked here: the caller makes sure that the pixel lies inside the frame.
size_t imageIndex(const Image& frame, int column, int imageRow)
{
    return static_cast<size_t>(imageRow) * static_cast<size_t>(frame.width) +
           static_cast<size_t>(column);
}

// For each pixel (image order), which of the names the probe expecting it white gives, or -1.
std::vector<int> drawnBy(const Image& frame, const std::vector<Probe>& probes,
                         std::vector<std::string>& names)
{
    std::vector<int> owner(frame.pixels.size(), -1);
    std::map<std::string, int> numbers;
    for (const Probe& probe : probes) {
        if (probe.expected != white || !frame.contains(probe.column, probe.row)) {
            continue;
        }
        // The number offered is the place the name would take in names; emplace keeps the old
        // number if the name is already known. Probes for a, b, a get 0, 1, 0, and names ends as
        // a, b, so a number always leads back to its name.
        const auto [entry, added] = numbers.emplace(probe.element, static_cast<int>(names.size()));
        if (added) {
            names.push_back(probe.element);
        }
        // If two probes expect the same pixel white, the later one owns it.
        owner[imageIndex(frame, probe.column, frame.height - 1 - probe.row)] = entry->second;
    }
    return owner;
}

// The element drawn nearest to the pixel within strayReach (the first met, ring by ring), or -1.
int nearestOwner(const Image& frame, const std::vector<int>& owner, int column, int imageRow)
{
    // Rings are square: the distance is the larger of the two offsets, so a pixel 3 across and 8
    // up is on ring 8. Within a ring the topmost row wins, then the leftmost pixel. The search
    // starts at 1, so the pixel's own owner is not looked at.
    for (int reach = 1; reach <= strayReach; ++reach) {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != reach) {
                    continue; // only the ring at this distance
                }
                const int x = column + dx;
                const int y = imageRow + dy;
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
                    continue;
                }
                if (const int found = owner[imageIndex(frame, x, y)]; found >= 0) {
                    return found;
                }
            }
        }
    }
    return -1;
}

// What the background's wrong pixels are, said where they are counted.
std::string whereNothingIs()
{
    return "where nothing is drawn (more than " + std::to_string(strayReach) +
           " pixels from every element)";
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Three parts give "a, b and c", two give "a and b", one stands alone, and an empty list
        // gives empty text.
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
}

std::string plural(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Goes over the probes twice: the owners of all pixels expected white must be known before a stray
// pixel can be given to its nearest element, whatever order the probes come in.
PictureDifference comparePicture(const Image& seen, const std::vector<Probe>& probes)
{
    PictureDifference difference;
    // Starts as a copy of the frame, and only probed pixels are overwritten. A pixel without a
    // probe therefore shows as drawn and counts as no fault.
    difference.expected = seen;
    difference.faults.assign(seen.pixels.size(), PixelFault::none);
    std::vector<std::string> names;
    const std::vector<int> owner = drawnBy(seen, probes, names);

    std::map<std::string, ElementDifference> byName;
    for (const Probe& probe : probes) {
        if (!seen.contains(probe.column, probe.row)) {
            continue;
        }
        const int imageRow = seen.height - 1 - probe.row;
        const size_t index = imageIndex(seen, probe.column, imageRow);
        difference.expected.pixels[index] = probe.expected;
        const std::uint32_t colour = seen.pixels[index];
        if (colour == probe.expected) {
            continue;
        }
        // Stands for every mismatch that is not a plain swap of black and white, for example
        // 0x808080 where either was expected.
        PixelFault fault = PixelFault::wrongColour;
        if (colour == white && probe.expected == black) {
            fault = PixelFault::litWhereDark;
        } else if (colour == black && probe.expected == white) {
            fault = PixelFault::darkWhereLit;
        }
        difference.faults[index] = fault;

        std::string element = probe.element;
        // A pixel missing from an element belongs to the probe's own element. One that should not
        // be white is counted for the element drawn nearest to it, and keeps the probe's name only
        // if none is within strayReach.
        if (probe.expected != white) {
            const int nearest = nearestOwner(seen, owner, probe.column, imageRow);
            element = nearest >= 0 ? names[static_cast<size_t>(nearest)] : probe.element;
        }
        auto [entry, added] = byName.try_emplace(element);
        ElementDifference& counted = entry->second;
        // The first wrong pixel sets all four sides, so that the box widened below starts from a
        // real pixel and not from initial values. Its rows are image rows, so top is the smaller
        // number.
        if (added) {
            counted.element = element;
            counted.left = counted.right = probe.column;
            counted.top = counted.bottom = imageRow;
        }
        counted.left = std::min(counted.left, probe.column);
        counted.right = std::max(counted.right, probe.column);
        counted.top = std::min(counted.top, imageRow);
        counted.bottom = std::max(counted.bottom, imageRow);
        switch (fault) {
        case PixelFault::litWhereDark: ++counted.litWhereDark; break;
        case PixelFault::darkWhereLit: ++counted.darkWhereLit; break;
        default: ++counted.wrongColour; break;
        }
    }
    // Only elements with at least one wrong pixel have an entry, so an element drawn as expected
    // is not listed.
    for (auto& [name, element] : byName) {
        difference.elements.push_back(element);
    }
    // In reading order on the picture: top to bottom, then left to right.
    std::sort(difference.elements.begin(), difference.elements.end(),
              [](const ElementDifference& a, const ElementDifference& b) {
                  return a.top != b.top ? a.top < b.top : a.left < b.left;
              });
    return difference;
}

// Regroups the counts, boxes and causes of the elements only; the faults and the expected pixels
// stay as comparePicture left them, and so does the picture made from them. Folds what the causes
// name first, then the leftover lit pixels, then sorts again.
void assignCauses(PictureDifference& difference, const std::vector<PixelCause>& causes)
{
    std::vector<ElementDifference>& elements = difference.elements;
    // The iterator found holds only until fold erases or appends an entry, so each use looks the
    // name up afresh.
    const auto named = [&](const std::string& name) {
        return std::find_if(elements.begin(), elements.end(),
                            [&](const ElementDifference& each) { return each.element == name; });
    };
    const auto causeOf = [&](const std::string& name) {
        return std::any_of(causes.begin(), causes.end(),
                           [&](const PixelCause& each) { return each.element == name; });
    };
    // Counts one element's pixels for another, its box widened to hold them.
    const auto fold = [&](const std::string& into, const std::string& from, bool drawnAfter) {
        const auto source = named(from);
        // An element without wrong pixels has no entry and nothing to move. Since a folded entry
        // is erased, a second cause that names the same element doesn't count its pixels twice.
        if (source == elements.end() || from == into) {
            return;
        }
        // Taken out of the list before it is erased, which ends the element it points at.
        ElementDifference moved = std::move(*source);
        elements.erase(source);
        // Looked up only after the erase, which shifts the later entries and makes iterators to
        // them invalid.
        auto target = named(into);
        // The element with the cause may have no wrong pixels of its own. Its new entry takes the
        // moved box, so that the widening below doesn't stretch it to unrelated coordinates.
        if (target == elements.end()) {
            ElementDifference fresh;
            fresh.element = into;
            fresh.left = moved.left;
            fresh.top = moved.top;
            fresh.right = moved.right;
            fresh.bottom = moved.bottom;
            elements.push_back(fresh);
            // Appending may move the whole vector, so the iterator is taken again from its end.
            target = elements.end() - 1;
        }
        target->litWhereDark += moved.litWhereDark;
        target->darkWhereLit += moved.darkWhereLit;
        target->wrongColour += moved.wrongColour;
        target->left = std::min(target->left, moved.left);
        target->top = std::min(target->top, moved.top);
        target->right = std::max(target->right, moved.right);
        target->bottom = std::max(target->bottom, moved.bottom);
        target->counted.push_back({from, moved.pixels(), drawnAfter});
    };
    // Counted over all causes before the second loop, which needs the full number: leftover lit
    // pixels can be put down to a cause only if it is the only one that draws elsewhere. With two,
    // nothing tells whose they are.
    int reaching = 0;
    for (const PixelCause& cause : causes) {
        reaching += cause.drawsElsewhere ? 1 : 0;
        for (const std::string& after : cause.drawnAfter) {
            // An element with a cause of its own keeps its pixels, even if it is also drawn after
            // this one.
            if (!causeOf(after)) {
                fold(cause.element, after, true);
            }
        }
        // Unlike the list above, these are folded whether or not the crossed element has a cause
        // of its own.
        for (const std::string& crossed : cause.crossed) {
            fold(cause.element, crossed, false);
        }
    }
    for (const PixelCause& cause : causes) {
        if (cause.drawsElsewhere && reaching == 1) {
            // The names are gathered first and folded afterwards, because fold erases from the
            // list this loop walks over.
            std::vector<std::string> lit;
            for (const ElementDifference& each : elements) {
                // A single dark or wrongly coloured pixel keeps an element out: 12 lit and 1 dark
                // stay with it, while 12 lit alone are moved.
                const bool onlyLit = each.darkWhereLit == 0 && each.wrongColour == 0;
                if (onlyLit && each.element != cause.element && !causeOf(each.element)) {
                    lit.push_back(each.element);
                }
            }
            for (const std::string& each : lit) {
                fold(cause.element, each, false);
            }
        }
        // Looked up after the folding, which may have created or moved the entry. A cause whose
        // element still has no entry adds no text.
        const auto target = named(cause.element);
        // Text already contained in the entry's cause is not added again; different causes are
        // joined, as in "a; b".
        if (target != elements.end() && !cause.cause.empty() &&
            target->cause.find(cause.cause) == std::string::npos) {
            target->cause += (target->cause.empty() ? "" : "; ") + cause.cause;
        }
    }
    // Folding widens boxes and appends entries at the end, so the earlier reading order no longer
    // holds.
    std::sort(elements.begin(), elements.end(),
              [](const ElementDifference& a, const ElementDifference& b) {
                  return a.top != b.top ? a.top < b.top : a.left < b.left;
              });
}

std::string describeElements(const PictureDifference& difference, const std::string& indent)
{
    std::ostringstream lines;
    for (const ElementDifference& element : difference.elements) {
        std::vector<std::string> kinds;
        if (element.litWhereDark > 0) {
            kinds.push_back(std::to_string(element.litWhereDark) + " lit where dark was expected");
        }
        if (element.darkWhereLit > 0) {
            kinds.push_back(std::to_string(element.darkWhereLit) + " dark where lit was expected");
        }
        if (element.wrongColour > 0) {
            kinds.push_back(std::to_string(element.wrongColour) + " of a wrong colour");
        }
        std::string kindList;
        for (size_t i = 0; i < kinds.size(); ++i) {
            kindList += (i > 0 ? ", " : "") + kinds[i];
        }
        // The box is inclusive and in image coordinates, with y counted from the top as in the
        // saved PNG, not in GL's window rows.
        lines << indent
              << (element.element == backgroundElement ? whereNothingIs() : element.element) << ": "
              << plural(element.pixels(), "pixel", "pixels") << " (" << kindList << ") in x "
              << element.left << ".." << element.right << ", y " << element.top << ".."
              << element.bottom;
        if (!element.cause.empty()) {
            lines << ": " << element.cause;
        }
        std::vector<std::string> after;
        std::vector<std::string> across;
        // Stays false when all the pixels beyond the element's place lie on the background, so
        // that the text doesn't speak of other elements being crossed.
        bool crossesAny = false;
        for (const ElementDifference::Counted& each : element.counted) {
            const std::string count = std::to_string(each.pixels);
            if (each.drawnAfter) {
                after.push_back(count + " are the " + each.element + "'s");
            } else {
                crossesAny = crossesAny || each.element != backgroundElement;
                across.push_back(count + (each.element == backgroundElement
                                              ? " lie " + whereNothingIs()
                                              : " lie across the " + each.element));
            }
        }
        if (!after.empty()) {
            lines << "; of these pixels, " << joined(after)
                  << ", drawn after it with the state it leaves";
        }
        if (!across.empty()) {
            // Separated by semicolons: element names may hold commas ("dotted line, width 1").
            std::string listed;
            for (const std::string& each : across) {
                listed += (listed.empty() ? "" : "; ") + each;
            }
            lines << "; its drawing reaches beyond its own place"
                  << (crossesAny ? ", across elements that are not changed themselves" : "")
                  << ": of these pixels, " << listed;
        }
        lines << "\n";
    }
    return lines.str();
}

std::string differenceLegend()
{
    return "expected | drawn | difference: red lit where dark was expected, blue dark where lit "
           "was expected, yellow a wrong colour, grey drawn as expected";
}

// The frame must be the one the difference was made from: one index reads the frame, its expected
// pixels and its faults alike.
Image differencePicture(const Image& seen, const PictureDifference& difference)
{
    Image picture;
    picture.width = 3 * seen.width + 2 * panelGap;
    picture.height = seen.height;
    // Everything starts in the separator colour; the three panels then cover all but the two gaps
    // between them.
    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                          panelSeparator);
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            const size_t from = imageIndex(seen, x, y);
            // Without a fault, black stays black and any other colour takes the mark for rightly
            // drawn pixels; a fault replaces either.
            std::uint32_t marked = seen.pixels[from] == black ? black : markRightlyDrawn;
            switch (difference.faults[from]) {
            case PixelFault::litWhereDark: marked = markLitWhereDark; break;
            case PixelFault::darkWhereLit: marked = markDarkWhereLit; break;
            case PixelFault::wrongColour: marked = markWrongColour; break;
            case PixelFault::none: break;
            }
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(picture.width);
            const auto column = static_cast<size_t>(x);
            // The step from one panel to the next. For a frame 400 wide it is 408, so the panels
            // start at columns 0, 408 and 816 of a picture 1216 wide.
            const auto panel = static_cast<size_t>(seen.width) + static_cast<size_t>(panelGap);
            picture.pixels[row + column] = difference.expected.pixels[from];
            picture.pixels[row + panel + column] = seen.pixels[from];
            picture.pixels[row + 2 * panel + column] = marked;
        }
    }
    return picture;
}

} // namespace harness
