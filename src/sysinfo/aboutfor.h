// The system information window.
#pragma once

#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class Command3D;
class Frame3D;
class Label;
class Line;
class Panel3D;
class PictureBox;
} // namespace forms

// The system information window: the product title, the publisher label and five figures of
// the running machine, read once each time the window is opened. Its OK button closes it.
class Aboutfrm : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Aboutfrm";

    explicit Aboutfrm(App& app);

    forms::Panel3D* Panel3D1;
    forms::Panel3D* Panel3D2;
    forms::Frame3D* Frame3D1;
    forms::Command3D* Command3D1;
    forms::PictureBox* Picture1;
    forms::Line* Line1;
    forms::ControlArray<forms::Label> Label6;
    forms::ControlArray<forms::Panel3D> Panel3D3;
    forms::Label* Label7;

    void Command3D1_Click();

protected:
    void Form_Load() override;

private:
    // The mount point of the volume that holds the program directory and its free bytes.
    std::pair<QString, std::optional<std::int64_t>> programVolume();
    void showDriveLine(const QString& mountPoint, std::optional<std::int64_t> freeBytes);

    App& m_app;
};

// Opens the information window modeless (a new one unless it is open), centred, with fresh
// figures.
Aboutfrm* showAboutWindow(App& app);

} // namespace kestrel
