#include "programs/ProgramIcons.h"

#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"
#include "programs/ProgramEntry.h"

#include <QPainter>

namespace kestrel {

namespace {

// Draws the icon at the top-left corner of the scratch surface and gives the picture for the
// button. The surface (460 x 440 twips) is a little smaller than a 32 x 32 icon, so the picture
// grows to hold an icon that the button can show at its own size; only an icon larger than the
// button's room is shrunk to fit, never cut off.
QImage drawIcon(forms::PictureBox& surface, const QImage& icon, QSize room)
{
    const QImage fitted = forms::fitPicture(icon, room);
    surface.drawImage(0, 0, fitted);
    QImage picture = surface.Image();
    if (fitted.width() <= picture.width() && fitted.height() <= picture.height())
        return picture;
    QImage grown(picture.size().expandedTo(fitted.size()), QImage::Format_ARGB32_Premultiplied);
    grown.fill(surface.BackColor());
    QPainter painter(&grown);
    painter.drawImage(0, 0, fitted);
    return grown;
}

} // namespace

void LoadProgramIcons(App& app, ProgramButtons& buttons, ProgramPictures pictures)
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
        QImage picture;
        if (index >= 0 && pictures == ProgramPictures::Drawn) {
            const QImage icon = app.platform.extractIcon(entry.programPath, index);
            if (!icon.isNull())
                picture = drawIcon(surface, icon, buttons.programPictureRoom(n));
        }
        buttons.setProgramPicture(n, picture.isNull() ? surface.Image() : picture);
        shared.ProgramTitle[n] = entry.title;
        shared.ProgramCommand[n] = entry.command;
        surface.clearPicture();
    }
    // The buttons hold their own copies: what reading the files and the icon theme left
    // behind goes back.
    if (pictures == ProgramPictures::Drawn)
        app.platform.releaseFreedMemory();
}

void reloadProgramButtons(App& app)
{
    // The bar is a window of a higher layer; it offers its program buttons through the narrow
    // interface the loader draws on.
    if (auto* buttons = dynamic_cast<ProgramButtons*>(app.forms.find(QStringLiteral("Form1"))))
        LoadProgramIcons(app, *buttons);
}

} // namespace kestrel
