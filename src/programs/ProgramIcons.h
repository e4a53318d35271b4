#pragma once

namespace kestrel {

struct App;
class Form1;

// Reads the 21 program entries and gives each program button of the bar the icon of its
// program, drawn through the bar's scratch surface; fills ProgramCommand and ProgramTitle.
// Slots without a usable entry keep what they had.
void LoadProgramIcons(App& app, Form1& bar);

} // namespace kestrel
