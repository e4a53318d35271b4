#include "programs/ProgramIcons.h"

#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "programs/ProgramEntry.h"

namespace kestrel {

namespace {

// Draws the icon at the top-left corner of the surface; an icon larger than the surface is
// shrunk to fit so that it is never cut off.
void drawIcon(forms::PictureBox& surface, const QImage& icon)
{
    const QSize room = surface.Image().size();
    if (icon.width() <= room.width() && icon.height() <= room.height())
        surface.drawImage(0, 0, icon);
    else
        surface.drawImage(0, 0, icon.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

void LoadProgramIcons(App& app, ProgramButtons& buttons)
{
    Shared& shared = app.shared;
    if (shared.ActiveWindowHandle == 0)
        shared.ActiveWindowHandle = app.platform.activeWindow();

    for (int n = 1; n <= 21; ++n) {
        QString s = app.settings.ReadSetting(kProgramIconsSection, programKey(n), QString());
        if (!s.endsWith(QLatin1Char('|')))
            s += QLatin1Char('|');
        if (s == QLatin1String("|"))
            continue;
        const ProgramEntry entry = parseProgramEntry(s);
        shared.ProgramCommand[n] = entry.programPath;
        if (entry.programPath.isEmpty() || !entry.programPath.contains(QLatin1Char('/')))
            continue;
        // An icon number that is not a whole number counts as 0: no icon, but the entry loads.
        const int index = entry.iconNumber().value_or(0) - 1;
        forms::PictureBox& surface = buttons.iconSurface();
        if (index >= 0) {
            const QImage icon = app.platform.extractIcon(entry.programPath, index);
            if (!icon.isNull())
                drawIcon(surface, icon);
        }
        buttons.setProgramPicture(n, surface.Image());
        shared.ProgramTitle[n] = entry.title;
        shared.ProgramCommand[n] = entry.command;
        surface.clearPicture();
    }
}

} // namespace kestrel
