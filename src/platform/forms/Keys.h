#pragma once

#include <Qt>

namespace kestrel::forms {

// Key codes as the old toolkit numbered them (F1 is 0x70, letters are their capitals).
enum KeyCodes
{
    KeyBack = 0x08,
    KeyTab = 0x09,
    KeyReturn = 0x0D,
    KeyEscape = 0x1B,
    KeyF1 = 0x70
};

int keyCode(int qtKey);
int shiftCode(Qt::KeyboardModifiers modifiers);

} // namespace kestrel::forms
