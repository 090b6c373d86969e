#pragma once

// Tells assistive tools what the program's own widgets are: an ordinary top-level window is a
// window (Qt alone calls a plain top-level widget a panel); a picture is a graphic named for what
// it shows; a label or picture that acts on a click is a button with a press action, and one that
// acts on a double-click keeps its role and gains the press action; an option button's action is
// a click, as the pointer's. Safe to call more than once.
void installAccessibility();
