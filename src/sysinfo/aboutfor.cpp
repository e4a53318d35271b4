#include "sysinfo/aboutfor.h"

#include "foundation/App.h"
#include "foundation/Placement.h"
#include "foundation/Publisher.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/ThreeD.h"
#include "sysinfo/SystemFigures.h"

#include <QFontMetrics>
#include <algorithm>

namespace kestrel {

using namespace forms;

namespace {

constexpr FontSpec kFigureFont{"MS Sans Serif", 8.25};

} // namespace

Aboutfrm::Aboutfrm(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::None, false);
    setCaption(kAppTitle);
    setBackColor(rgb(192, 0, 0));
    setFont(makeFont(QStringLiteral("MS Sans Serif"), 13.5, true));
    setTag(QStringLiteral("NoSize"));
    Move(2040, 3330, 5115, 3750);

    // clang-format off
    addControls({
      // control     name          in          left, top, width, height  caption     font                   tag       fore           back             style
        // The design panel runs 3 px past the window's lower edge: it ends at the edge.
        {Panel3D1,   "Panel3D1",   {},         {30, 0, 5055, 3750},      {},         {},                    "NoSize"},
        {Panel3D2,   "Panel3D2",   "Panel3D1", {210, 210, 2955, 540},    {},         {"MS Sans Serif", 15}, {},       {0, 255, 255}},
        // A pixel lower than designed, so as not to cover the panel's inner bevel.
        {Frame3D1,   "Frame3D1",   "Panel3D1", {3255, 120, 1590, 855},   "About...", {"MS Sans Serif", 12}},
        {Command3D1, "Command3D1", "Frame3D1", {105, 420, 1380, 330},    "OK"},
        {Picture1,   "Picture1",   "Panel3D1", {1260, 1680, 2325, 540},  {},         {},                    {},       {},            {192, 192, 192}, NoBorder},
    });
    // clang-format on
    addPublisherLabel(*this, Picture1, 1);
    // The figures: a caption above each panel, and in the panel a label that keeps the centre
    // of its design place. One panel lies on the window itself, above the background panel.
    // clang-format off
    addControls({
      // control        name        in             left, top, width, height  caption            font         tag  fore             back  style
        {Line1,         "Line1",    "Panel3D1",    {945, 1470, 3780, 1470},  {},                {},          {},  {64, 64, 64}},
        {{Label6, 0},   "Label6",   "Panel3D1",    {630, 2415, 1305, 195},   "Free Resouces",   kFigureFont, {},  {},              {},   Transparent},
        {{Label6, 1},   "Label6",   "Panel3D1",    {2505, 2415, 1125, 195},  "Free Memory",     kFigureFont, {},  {},              {},   Transparent},
        {{Panel3D3, 0}, "Panel3D3", "Panel3D1",    {525, 2625, 1590, 210},   {},                kFigureFont},
        {{Panel3D3, 2}, "Panel3D3", {},            {2310, 2625, 1590, 210},  {},                kFigureFont, {},  {128, 255, 255}},
        {{Label6, 2},   "Label6",   "Panel3D3(2)", {720, 0, 150, 210},       {},                kFigureFont, {},  {},              {},   Centred | Transparent | AutoSize},
        {{Label6, 3},   "Label6",   "Panel3D1",    {555, 2940, 1485, 195},   "Windows Version", kFigureFont, {},  {},              {},   Transparent},
        {{Label6, 4},   "Label6",   "Panel3D1",    {2520, 2940, 1125, 195},  "DOS Version",     kFigureFont, {},  {},              {},   Transparent},
        {{Panel3D3, 1}, "Panel3D3", "Panel3D1",    {525, 3150, 1590, 210},   {},                kFigureFont, {},  {255, 255, 128}},
        {{Label6, 6},   "Label6",   "Panel3D3(1)", {720, 0, 150, 210},       {},                kFigureFont, {},  {},              {},   Centred | Transparent | AutoSize},
        {{Panel3D3, 3}, "Panel3D3", "Panel3D1",    {2310, 3150, 1590, 210},  {},                kFigureFont, {},  {255, 255, 128}},
        {{Label6, 5},   "Label6",   "Panel3D3(3)", {720, 0, 150, 210},       {},                kFigureFont, {},  {},              {},   Centred | Transparent | AutoSize},
        {Label7,        "Label7",   "Panel3D1",    {1890, 3420, 615, 195},   {},                kFigureFont, {},  {0, 0, 255},     {},   Centred | Transparent | AutoSize},
    });
    // clang-format on
    Panel3D1->setBevel(Bevel::Raised, Bevel::Inset, 2, 4);
    Panel3D2->setBevel(Bevel::Inset, Bevel::None, 2, 1);
    Line1->setBorderWidth(3);
    for (auto [index, panel] : Panel3D3)
        panel->setBevel(Bevel::Inset, Bevel::None, 1, 1);
    Panel3D3(0)->setFloodEnabled(true);
    Panel3D3(0)->setFloodColor(rgb(128, 255, 128));
    Panel3D3(0)->setFloodShowPercent(true);
    Command3D1->onClick = [this] { Command3D1_Click(); };
}

void Aboutfrm::Form_Load()
{
    Platform& platform = m_app.platform;
    PlaceForm(m_app, *this);
    Panel3D2->setCaption(m_app.shared.VersionText);
    Panel3D3(0)->setFloodPercent(platform.freeResources());
    Label6(2)->setCaption(freeMemoryText(platform.availableMemoryBytes()));
    Label6(5)->setCaption(releaseText(platform.kernelVersion()));
    Label6(6)->setCaption(releaseText(platform.windowSystemVersion()));
    const auto [mountPoint, freeBytes] = programVolume();
    showDriveLine(mountPoint, freeBytes);
}

void Aboutfrm::showDriveLine(const QString& mountPoint, std::optional<std::int64_t> freeBytes)
{
    // The line keeps its centre inside the panel; a mount point too long for the room that
    // leaves is shortened in its middle, the figure never.
    const QRect inside = Panel3D1->insideRect();
    const int centre = Label7->geometry().center().x();
    const int room = 2 * std::min(centre - inside.left(), inside.right() - centre);
    const auto [before, after] = driveLineAround(freeBytes);
    Label7->setCaption(elidedWithin(QFontMetrics(Label7->font()), room, before, mountPoint, after));
}

std::pair<QString, std::optional<std::int64_t>> Aboutfrm::programVolume()
{
    Platform& platform = m_app.platform;
    const QString folder = platform.programDirectory();
    if (const auto space = platform.volumeSpace(folder))
        return {space->mountPoint, space->freeBytes};
    // The figure is 0 then; the line still names the volume as far as it is known.
    QStringList mountPoints;
    for (const Volume& v : platform.mountedVolumes())
        mountPoints << v.mountPoint;
    const QString mountPoint = mountPointOf(folder, mountPoints);
    return {mountPoint.isEmpty() ? folder : mountPoint, std::nullopt};
}

void Aboutfrm::Command3D1_Click()
{
    unload();
}

Aboutfrm* showAboutWindow(App& app)
{
    auto* about = app.forms.load<Aboutfrm>(app);
    about->showModeless();
    return about;
}

} // namespace kestrel
