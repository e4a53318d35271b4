#pragma once

#include <Qt>

namespace kestrel::forms {

// Key codes as the old toolkit numbered them (F1 is 0x70, letters are their capitals).
enum KeyCodes
{
    KeyBack = 0x08,
    KeyTab = 0x09,
    KeyReturn = 0x0D,
    KeyShift = 0x10,
    KeyControl = 0x11,
    KeyMenu = 0x12,
    KeyEscape = 0x1B,
    KeySpace = 0x20,
    KeyPageUp = 0x21,
    KeyPageDown = 0x22,
    KeyEnd = 0x23,
    KeyHome = 0x24,
    KeyLeft = 0x25,
    KeyUp = 0x26,
    KeyRight = 0x27,
    KeyDown = 0x28,
    KeyInsert = 0x2D,
    KeyDelete = 0x2E,
    KeyF1 = 0x70
};

int keyCode(int qtKey);
int shiftCode(Qt::KeyboardModifiers modifiers);

} // namespace kestrel::forms
