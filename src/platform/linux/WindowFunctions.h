#pragma once

#include <QObject>
#include <Qt>
#include <cstdint>

namespace kestrel {

// The Motif window-manager hints name the functions a window manager may offer for a window:
// move, resize, minimise, maximise, close. Qt writes them from the window flags, but for a
// window it leaves undecorated (a form that draws its own caption bar) it names no functions
// at all, which means every one of them; the window manager then offers to minimise and
// maximise windows that have no such buttons. This filter names the functions of such windows
// before they are mapped: minimise and maximise where the flags ask for their buttons, resizing
// where the size is not fixed, and moving and closing always.
class WindowFunctions : public QObject
{
public:
    // The bits of the functions field (MWM_FUNC_*).
    enum : std::uint32_t
    {
        Resize = 1u << 1,
        Move = 1u << 2,
        Minimize = 1u << 3,
        Maximize = 1u << 4,
        Close = 1u << 5
    };

    // The functions for a window of those flags, fixed in size or not.
    static std::uint32_t functionsFor(Qt::WindowFlags flags, bool fixedSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kestrel
