#pragma once

#include <QImage>

namespace kestrel {

struct App;

namespace forms {
class PictureBox;
}

// What the program-icon loader draws on: a scratch surface and the 21 program buttons. The
// bar provides it, so the loader needs nothing else of the bar.
class ProgramButtons
{
public:
    virtual ~ProgramButtons() = default;
    // The surface the icons are drawn on before each is copied to its button.
    virtual forms::PictureBox& iconSurface() = 0;
    // The size a picture of the program button of slot (1 to 21) can have without being
    // shrunk.
    virtual QSize programPictureRoom(int slot) = 0;
    // Gives the program button of slot (1 to 21) its picture.
    virtual void setProgramPicture(int slot, const QImage& picture) = 0;
};

// Reads the 21 program entries and gives each program button the icon of its program, drawn
// through the scratch surface; fills ProgramCommand and ProgramTitle. Slots without a usable
// entry keep what they had.
// With Blank the entries are read and the buttons get the empty surface only, so the icons
// can be drawn by a second run once the bar is on the screen: reading them from the program
// files may take longer than all the rest of the start.
enum class ProgramPictures
{
    Drawn,
    Blank
};
void LoadProgramIcons(App& app, ProgramButtons& buttons,
                      ProgramPictures pictures = ProgramPictures::Drawn);

// Rebuilds the bar's program buttons from the settings file, when the bar exists.
void reloadProgramButtons(App& app);

} // namespace kestrel
