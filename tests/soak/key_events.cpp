// The soak's keystrokes: which to try, binding them to keys of the server's keymap, sending them.
#include "key_events.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace soak {

namespace {

// The keys that GLUT reports through its special-key callback, by the symbols a keyboard gives
// them: function keys, cursor and editing keys (on their own and on the keypad) and modifiers.
constexpr KeySym specialKeySymbols[] = {
    XK_F1,       XK_F2,        XK_F3,        XK_F4,        XK_F5,       XK_F6,        XK_F7,
    XK_F8,       XK_F9,        XK_F10,       XK_F11,       XK_F12,      XK_Left,      XK_Up,
    XK_Right,    XK_Down,      XK_Prior,     XK_Next,      XK_Home,     XK_End,       XK_Insert,
    XK_Num_Lock, XK_Begin,     XK_KP_Left,   XK_KP_Up,     XK_KP_Right, XK_KP_Down,   XK_KP_Prior,
    XK_KP_Next,  XK_KP_Home,   XK_KP_End,    XK_KP_Insert, XK_KP_Begin, XK_KP_Delete, XK_Shift_L,
    XK_Shift_R,  XK_Control_L, XK_Control_R, XK_Alt_L,     XK_Alt_R,    XK_Super_L,   XK_Super_R,
};

// Keys that type a control character without Control held.
constexpr KeySym controlCharacterKeySymbols[] = {XK_BackSpace, XK_Tab, XK_Return, XK_Escape,
                                                 XK_Delete};

std::string symbolName(KeySym keysym)
{
    if (const char* name = XKeysymToString(keysym)) {
        return name;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lx", keysym);
    return hex;
}

// Where each symbol is on the keyboard now: the first key and state (no modifier, or Shift)
// for which Xlib's own lookup gives it. A fresh connection reads the keymap as it is now.
std::map<KeySym, std::pair<KeyCode, unsigned int>> keyboardLayout(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        throw std::runtime_error(std::string("cannot connect to ") + displayName);
    }
    int firstKey = 0;
    int lastKey = 0;
    XDisplayKeycodes(display, &firstKey, &lastKey);
    std::map<KeySym, std::pair<KeyCode, unsigned int>> layout;
    for (const unsigned int state : {0u, static_cast<unsigned int>(ShiftMask)}) {
        for (int key = firstKey; key <= lastKey; ++key) {
            XKeyEvent event{};
            event.type = KeyPress;
            event.display = display;
            event.keycode = static_cast<unsigned int>(key);
            event.state = state;
            char text[8];
            KeySym keysym = NoSymbol;
            XLookupString(&event, text, sizeof text, &keysym, nullptr);
            if (keysym != NoSymbol) {
                layout.emplace(keysym, std::make_pair(static_cast<KeyCode>(key), state));
            }
        }
    }
    XCloseDisplay(display);
    return layout;
}

// Gives each symbol a key of its own, on both levels of the key, taken from keys that mean none
// of the keep symbols and are no modifier, the keys that mean nothing first.
void bindToSpareKeys(Display* display, const std::vector<KeySym>& symbols,
                     const std::set<KeySym>& keep)
{
    int firstKey = 0;
    int lastKey = 0;
    XDisplayKeycodes(display, &firstKey, &lastKey);
    int perKey = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(firstKey),
                                      lastKey - firstKey + 1, &perKey);
    XModifierKeymap* modifiers = XGetModifierMapping(display);
    std::set<int> modifierKeys;
    for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        modifierKeys.insert(modifiers->modifiermap[i]);
    }
    XFreeModifiermap(modifiers);

    std::vector<int> emptyKeys;
    std::vector<int> otherKeys;
    for (int key = firstKey; key <= lastKey; ++key) {
        const KeySym* meanings = map + static_cast<std::ptrdiff_t>((key - firstKey) * perKey);
        const bool kept = std::any_of(meanings, meanings + perKey,
                                      [&](KeySym keysym) { return keep.count(keysym) > 0; });
        const bool empty = std::all_of(meanings, meanings + perKey,
                                       [](KeySym keysym) { return keysym == NoSymbol; });
        if (!kept && modifierKeys.count(key) == 0) {
            (empty ? emptyKeys : otherKeys).push_back(key);
        }
    }
    XFree(map);
    emptyKeys.insert(emptyKeys.end(), otherKeys.begin(), otherKeys.end());

    std::vector<KeySym> meanings(static_cast<std::size_t>(perKey), NoSymbol);
    for (std::size_t i = 0; i < symbols.size() && i < emptyKeys.size(); ++i) {
        meanings[0] = symbols[i];
        meanings[1] = symbols[i]; // the same with Shift: no case pairing of letters
        XChangeKeyboardMapping(display, emptyKeys[i], perKey, meanings.data(), 1);
    }
    XSync(display, False);
}

} // namespace

std::vector<KeyStroke> candidateStrokes()
{
    std::vector<KeyStroke> strokes;
    const auto add = [&](KeySym keysym, unsigned int modifiers) {
        KeyStroke stroke;
        stroke.label = (modifiers == ControlMask ? "Control+" : "") + symbolName(keysym);
        stroke.keysym = keysym;
        stroke.modifiers = modifiers;
        strokes.push_back(stroke);
    };
    for (KeySym keysym = 0x20; keysym <= 0xFF; ++keysym) {
        if (keysym != XK_q && keysym != XK_Q && keysym != 0x7F) {
            add(keysym, 0);
        }
    }
    for (KeySym keysym = XK_at; keysym <= XK_underscore; ++keysym) {
        add(keysym, ControlMask);
    }
    for (const KeySym keysym : controlCharacterKeySymbols) {
        add(keysym, 0);
    }
    for (const KeySym keysym : specialKeySymbols) {
        add(keysym, 0);
    }
    return strokes;
}

std::vector<KeyStroke> bindStrokes(Display* display, const std::vector<KeyStroke>& strokes,
                                   std::vector<std::string>& unbound)
{
    const char* displayName = DisplayString(display);
    std::set<KeySym> wanted;
    for (const KeyStroke& stroke : strokes) {
        wanted.insert(stroke.keysym);
    }
    auto layout = keyboardLayout(displayName);
    std::vector<KeySym> missing;
    for (const KeySym keysym : wanted) {
        if (layout.count(keysym) == 0) {
            missing.push_back(keysym);
        }
    }
    if (!missing.empty()) {
        // The q key stays too: it is the one that ends the program at last.
        std::set<KeySym> keep = wanted;
        keep.insert({XK_q, XK_Q});
        bindToSpareKeys(display, missing, keep);
        layout = keyboardLayout(displayName);
    }

    std::vector<KeyStroke> bound;
    for (KeyStroke stroke : strokes) {
        const auto found = layout.find(stroke.keysym);
        if (found == layout.end()) {
            unbound.push_back(stroke.label);
            continue;
        }
        stroke.keycode = found->second.first;
        stroke.state = found->second.second | stroke.modifiers;
        bound.push_back(stroke);
    }
    return bound;
}

void sendStroke(Display* display, Window window, const KeyStroke& stroke, Time time)
{
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = time;
    event.xkey.x = 1;
    event.xkey.y = 1;
    event.xkey.x_root = 1;
    event.xkey.y_root = 1;
    event.xkey.state = stroke.state;
    event.xkey.keycode = stroke.keycode;
    event.xkey.same_screen = True;
    XSendEvent(display, window, False, KeyPressMask, &event);
    event.xkey.type = KeyRelease;
    event.xkey.time = time + 1;
    XSendEvent(display, window, False, KeyReleaseMask, &event);
}

} // namespace soak
