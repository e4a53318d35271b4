// The splash window.
#pragma once

#include "foundation/Startup.h"
#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class Label;
class Line;
class Panel3D;
class PictureBox;
} // namespace forms

// The splash window. Its first activation is the start-up sequence of the program.
class Loadfrm : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Loadfrm";

    Loadfrm(App& app, StartupSteps steps);

    forms::Panel3D* Panel3D1;
    forms::Label* Label6;
    forms::Line* Line1;
    forms::PictureBox* Picture1;
    forms::Label* Label2;
    forms::Label* Label3;
    forms::Label* Label4;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    App& m_app;
    StartupSteps m_steps;
    bool m_started = false;
};

} // namespace kestrel
