#include "sysinfo/aboutfor.h"

#include "foundation/App.h"
#include "foundation/Placement.h"
#include "foundation/Publisher.h"
#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/ThreeD.h"
#include "sysinfo/SystemFigures.h"

#include <QFontMetrics>
#include <algorithm>

namespace kestrel {

using namespace forms;

namespace {

QFont figureFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 8.25, true);
}

} // namespace

Aboutfrm::Aboutfrm(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::None, false);
    setCaption(kAppTitle);
    setBackColor(rgb(192, 0, 0));
    setFont(makeFont(QStringLiteral("MS Sans Serif"), 13.5, true));
    setTag(QStringLiteral("NoSize"));
    Move(2040, 3330, 5115, 3750);

    // The design panel runs 3 px past the window's lower edge: it ends at the edge.
    Panel3D1 = add<Panel3D>(QStringLiteral("Panel3D1"), -1, {30, 0, 5055, 3750});
    Panel3D1->setTag(QStringLiteral("NoSize"));
    Panel3D1->setBevel(Bevel::Raised, Bevel::Inset, 2, 4);

    Panel3D2 = add<Panel3D>(QStringLiteral("Panel3D2"), -1, {210, 210, 2955, 540}, Panel3D1);
    Panel3D2->setFont(makeFont(QStringLiteral("MS Sans Serif"), 15, true));
    Panel3D2->setForeColor(rgb(0, 255, 255));
    Panel3D2->setBevel(Bevel::Inset, Bevel::None, 2, 1);

    // A pixel lower than designed, so as not to cover the panel's inner bevel.
    Frame3D1 = add<Frame3D>(QStringLiteral("Frame3D1"), -1, {3255, 120, 1590, 855}, Panel3D1);
    Frame3D1->setFont(makeFont(QStringLiteral("MS Sans Serif"), 12, true));
    Frame3D1->setCaption(QStringLiteral("About..."));

    Command3D1 = add<Command3D>(QStringLiteral("Command3D1"), -1, {105, 420, 1380, 330}, Frame3D1);
    Command3D1->setCaption(QStringLiteral("OK"));
    Command3D1->onClick = [this] { Command3D1_Click(); };

    Picture1 = add<PictureBox>(QStringLiteral("Picture1"), -1, {1260, 1680, 2325, 540}, Panel3D1);
    Picture1->setBackColor(rgb(192, 192, 192));
    Picture1->setBorder(false);
    addPublisherLabel(*this, Picture1, 1);

    Line1 = add<Line>(QStringLiteral("Line1"), -1, {}, Panel3D1);
    Line1->setPoints(945, 1470, 3780, 1470);
    Line1->setColor(rgb(64, 64, 64));
    Line1->setBorderWidth(3);

    auto caption = [this](int index, const QRectF& rect, const char* text) {
        auto* l = add<Label>(QStringLiteral("Label6"), index, rect, Panel3D1);
        l->setTransparent(true);
        l->setFont(figureFont());
        l->setCaption(QString::fromLatin1(text));
        Label6.add(index, l);
    };
    auto panel = [this](int index, const QRectF& rect, QWidget* container) {
        auto* p = add<Panel3D>(QStringLiteral("Panel3D3"), index, rect, container);
        p->setBevel(Bevel::Inset, Bevel::None, 1, 1);
        p->setFont(figureFont());
        Panel3D3.add(index, p);
        return p;
    };
    // A figure sits centred in its panel: its label keeps the centre of its design place.
    auto figure = [this](int index, Panel3D* in) {
        auto* l = add<Label>(QStringLiteral("Label6"), index, {720, 0, 150, 210}, in);
        l->setAlignment(Qt::AlignCenter);
        l->setTransparent(true);
        l->setFont(figureFont());
        l->setAutoSize(true);
        Label6.add(index, l);
    };

    caption(0, {630, 2415, 1305, 195}, "Free Resouces");
    caption(1, {2505, 2415, 1125, 195}, "Free Memory");
    Panel3D* resources = panel(0, {525, 2625, 1590, 210}, Panel3D1);
    resources->setFloodEnabled(true);
    resources->setFloodColor(rgb(128, 255, 128));
    resources->setFloodShowPercent(true);
    // This one lies on the window itself, above the background panel.
    Panel3D* memory = panel(2, {2310, 2625, 1590, 210}, nullptr);
    memory->setForeColor(rgb(128, 255, 255));
    figure(2, memory);

    caption(3, {555, 2940, 1485, 195}, "Windows Version");
    caption(4, {2520, 2940, 1125, 195}, "DOS Version");
    Panel3D* windows = panel(1, {525, 3150, 1590, 210}, Panel3D1);
    windows->setForeColor(rgb(255, 255, 128));
    figure(6, windows);
    Panel3D* dos = panel(3, {2310, 3150, 1590, 210}, Panel3D1);
    dos->setForeColor(rgb(255, 255, 128));
    figure(5, dos);

    Label7 = add<Label>(QStringLiteral("Label7"), -1, {1890, 3420, 615, 195}, Panel3D1);
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setTransparent(true);
    Label7->setForeColor(rgb(0, 0, 255));
    Label7->setFont(figureFont());
    Label7->setAutoSize(true);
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
