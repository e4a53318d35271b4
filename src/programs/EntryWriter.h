#pragma once

#include "programs/ProgramEntry.h"

class QWidget;

namespace kestrel {

class MessageService;
class Settings;

// Writes the entry of a program slot (1 to 21), as the program setup dialog's ADD and a
// program dropped on a bar button do. Fields that would not read back are refused: the user is
// told why, over parent, and nothing is written. Returns whether the entry was stored; a
// failing write has told the user itself.
bool writeProgramEntry(Settings& settings, MessageService& messages, QWidget* parent, int slot,
                       const ProgramEntryFields& fields);

} // namespace kestrel
