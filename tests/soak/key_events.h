// Key events for the soak: a keystroke for every character code that GLUT's keyboard callback
// can be given and for every special key that it knows, bound to keys of the X server's keymap
// and sent to a window with XSendEvent.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace soak {

// One keystroke: a key symbol with the modifiers held, and the key and event state that make
// it on this server once bound.
struct KeyStroke {
    std::string label;          // e.g. "Control+bracketleft", "F5", "0xe9"
    KeySym keysym = NoSymbol;   // what the key must mean
    unsigned int modifiers = 0; // ControlMask for the control characters, else 0
    KeyCode keycode = 0;        // the key that means it, once bound
    unsigned int state = 0;     // the event's state: the modifiers, plus ShiftMask for a key's
                                // second level
};

// The strokes to try: every Latin-1 symbol but q and Q (character codes 0x20 to 0xFF; GLUT hands
// over the byte that Xlib's lookup gives, so codes 0x80 to 0x9F are tried as the symbols of
// those values); Control with '@', 'A' to 'Z' and '[' to '_' (the control codes 0 to 31, 17
// included, made with Control+Q); BackSpace, Tab, Return, Escape and Delete; and the function,
// cursor, editing, keypad and modifier keys that GLUT reports as special keys.
std::vector<KeyStroke> candidateStrokes();

// Finds a key and state for each stroke in the server's keymap. A symbol that the keymap lacks
// is given a key of its own, taken from keys that mean none of the strokes' symbols nor q, and
// are no modifier: this changes the server's keymap, so do it before starting the programs that are
// to see it, and only on a private server. Strokes that still have no key are returned in
// unbound and left out of the result.
std::vector<KeyStroke> bindStrokes(Display* display, const std::vector<KeyStroke>& strokes,
                                   std::vector<std::string>& unbound);

// Sends the press and the release of the stroke to the window, stamped with time and time + 1.
// Nothing is flushed: the caller flushes when its batch is complete.
void sendStroke(Display* display, Window window, const KeyStroke& stroke, Time time);

} // namespace soak
